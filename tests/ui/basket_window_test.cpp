/*
 * Drives the basket window through the same calls the main window uses. Start copies the grid's
 * structure into the request's outgoing rows and calls ShowBasket with a send and a close
 * callback, and both callbacks only record that they were called. Each test adds grid records
 * through the request, then checks the model's rows, the grid's current row against the dataset
 * cursor, the menu actions, the saved and opened basket files, and who frees the window. init
 * builds a scratch folder, a request with one source and a three-row grid for every test, and
 * cleanup closes any basket and flushes deferred deletes before it destroys the owner and the
 * request.
 */
#include "ui/basket/basket_window.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <string>
#include <vector>

#include "common/file_routines.h"
#include "common/number_format.h"
#include "engine/virtual_dataset.h"
#include "sources/csv_request.h"
#include "support/dataset_fixtures.h"
#include "support/scratch_dir.h"
#include "ui/basket/basket_current_view.h"
#include "ui/basket/basket_row_model.h"
#include "ui/message_box.h"
#include "ui/text_convert.h"

using namespace av;
using namespace av::ui;

namespace {

// Field names of the grid dataset. Columns maps each basket role onto one of these names, so the
// two lists must agree.
const std::vector<std::string> kFields = {"Nr", "Text", "Lang", "Preis", "Einheit"};

// The model builds each row's display text from these roles, as the expected strings in the row
// test show.
BasketColumns Columns() {
  BasketColumns columns;
  columns.description1 = "Text";
  columns.description_long = "Lang";
  columns.part_number = "Nr";
  columns.price = "Preis";
  columns.part_unit = "Einheit";
  return columns;
}

// Frees the windows deleteLater() has queued.
void FlushDeletes() {
  // Dispatches only DeferredDelete events, for every receiver (nullptr), so a QPointer checked
  // afterwards is null once deleteLater has run.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

class BasketWindowTest : public QObject {
  Q_OBJECT
 private:
  std::unique_ptr<test::ScratchDir> dir_;
  std::unique_ptr<TCSVRequest> request_;
  std::unique_ptr<QWidget> main_;
  TVirtualDataSet grid_;
  // Count how often the send and close callbacks passed to ShowBasket were called.
  int sends_ = 0;
  int closes_ = 0;
  // The dataset the send callback received, compared by address with the request's outgoing rows.
  TVirtualDataSet* sent_ = nullptr;
  // When false, the close callback returns at once, which models an owner that neither clears the
  // rows nor calls CloseBasket.
  bool close_releases_ = true;

  // Null when no basket window is open or when the open window is not a TBasketCurrentView.
  TBasketCurrentView* Basket() const { return qobject_cast<TBasketCurrentView*>(BasketWindow()); }

  // Basket mode as the main window starts it: OutgoingRows takes the grid's
  // structure, then the basket opens.
  TBasketCurrentView* Start() {
    TVirtualDataSet& rows = request_->OutgoingRows();
    // The structure is copied only while the outgoing dataset is inactive, so a second Start keeps
    // the fields and rows already there.
    if (!rows.Active()) {
      rows.ClearFieldDefs();
      rows.CopyStructure(grid_);
    }
    // The factor 1.2 gives the bracketed price in the display text: 12.5 × 1.2 = 15, shown as
    // "[15,00]".
    ShowBasket(
        main_.get(), *request_, Columns(), 1.2,
        [this](TVirtualDataSet& dataset) {
          ++sends_;
          sent_ = &dataset;
        },
        [this] {
          ++closes_;
          if (!close_releases_) return;
          // Clearing the rows before CloseBasket lets a later Start begin with an empty basket.
          request_->OutgoingRows().ClearRecords();
          CloseBasket();
        });
    return Basket();
  }

  void AddGridRow(int rec_no) {
    // Record numbers are 1-based: 1 picks the first appended row and 3 the third. The request
    // copies the record under the grid's cursor into the outgoing rows.
    grid_.SetRecNo(rec_no);
    request_->AddRow(grid_);
  }

 private slots:
  void init() {
    dir_ = std::make_unique<test::ScratchDir>();
    // The default number format gives the comma decimals that the expected texts use, such as
    // "12,50".
    SetNumberFormat(NumberFormat{});
    request_ = std::make_unique<TCSVRequest>(dir_->path() + "root");
    request_->AddSource("Q");
    request_->SetCurrentSource("Q");
    ForceFolder(request_->SourceFolder());
    main_ = std::make_unique<QWidget>();
    // grid_ is a member, so it is closed and rebuilt here to start every test from the same three
    // rows.
    grid_.Close();
    grid_.ClearFieldDefs();
    test::OpenTextDataset(grid_, kFields);
    // The third row has empty long text and unit and the non-numeric price "x", which the model
    // shows as ",00".
    test::AppendRows(grid_, {{"4711", "Kabel", "rot", "12.5", "m"},
                             {"0815", "Rohr", "", "3", "Stk"},
                             {"1", "M\xFCtze", "", "x", ""}});
    // Reset per test so that counts and the release flag from an earlier test cannot leak into the
    // next one.
    sends_ = closes_ = 0;
    sent_ = nullptr;
    close_releases_ = true;
  }
  void cleanup() {
    // The basket is closed and its deferred delete is run while main_ and request_ still exist.
    CloseBasket();
    FlushDeletes();
    main_.reset();
    request_.reset();
    grid_.Close();
    dir_.reset();
  }

  void ShowsTheWindowWithItsTexts() {
    TBasketCurrentView* basket = Start();
    QVERIFY(basket != nullptr);
    QVERIFY(basket->isVisible());
    QCOMPARE(basket->objectName(), QStringLiteral("BasketCustomView"));
    QCOMPARE(basket->windowTitle(), QStringLiteral("Korb"));
    QCOMPARE(basket->HeaderLabel()->objectName(), QStringLiteral("HLC"));
    QCOMPARE(basket->HeaderLabel()->text(), QStringLiteral("Korb"));
    QVERIFY(basket->HeaderLabel()->font().bold());
    QCOMPARE(basket->HeaderLabel()->font().pixelSize(), 15);
    QCOMPARE(basket->HeaderPanel()->objectName(), QStringLiteral("Panel2"));
    QCOMPARE(basket->HeaderPanel()->height(), 37);
    QCOMPARE(basket->SendButton()->text(), QStringLiteral("Senden"));
    QCOMPARE(basket->SendButton()->objectName(), QStringLiteral("FlatSpeedButton1"));
    QCOMPARE(basket->MenuButton()->objectName(), QStringLiteral("FlatSpeedButton2"));
    QCOMPARE(basket->CloseButton()->objectName(), QStringLiteral("FlatSpeedButton3"));
    QCOMPARE(basket->Grid()->objectName(), QStringLiteral("I_DBGrid1"));
    QCOMPARE(basket->font().pixelSize(), 12);
    QCOMPARE(basket->font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(basket->size(), QSize(328, 509));  // client area 324 x 505 in a 2-pixel frame
    const Qt::WindowFlags flags = basket->windowFlags();
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    // Masking with WindowType_Mask strips the hint flags, so this checks that the window type is
    // exactly Tool.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);

    QCOMPARE(basket->Menu()->objectName(), QStringLiteral("oxPopupMenu"));
    QStringList texts, names;
    for (QAction* action : basket->Menu()->actions()) {
      // Separators carry no text, so "-" stands for them here. names[2] belongs to the separator
      // and is not checked.
      texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
      names << action->objectName();
    }
    QCOMPARE(texts,
             (QStringList{QStringLiteral("Korb öffnen"), QStringLiteral("Diesen Korb speichern"),
                          QStringLiteral("-"), QStringLiteral("Korb leeren")}));
    QCOMPARE(names[0], QStringLiteral("MNU_OPEN"));
    QCOMPARE(names[1], QStringLiteral("MNU_SAVE"));
    QCOMPARE(names[3], QStringLiteral("MNU_EMPTY"));

    // One column as wide as the grid without the scroll arrow and 4 pixels.
    const int arrow =
        basket->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, basket->Grid());
    QCOMPARE(basket->Grid()->columnWidth(0), basket->Grid()->width() - arrow - 4);
    // After a resize the single column is sized again by the same formula.
    basket->resize(400, 509);
    QCOMPARE(basket->Grid()->columnWidth(0), basket->Grid()->width() - arrow - 4);
    // It slides 20 pixels right and down from where it was placed.
    QTRY_COMPARE(basket->pos(), basket->SlideTarget());
  }

  void ShowsTheRowsAddedAndDeletesWithTheDeleteKey() {
    TBasketCurrentView* basket = Start();
    BasketRowModel* model = basket->Model();
    QCOMPARE(model->rowCount(), 0);
    AddGridRow(1);
    AddGridRow(3);
    // Duplicates stay as separate rows and are not merged.
    AddGridRow(1);  // the same article twice
    QCOMPARE(model->rowCount(), 3);
    // Text is description, part number, long text, price and price × 1.2. For the third row the
    // empty long text leaves two spaces and the price "x" gives ",00" twice.
    QCOMPARE(model->data(model->index(0, 0), Qt::DisplayRole).toString(),
             QStringLiteral("Kabel 4711 rot 12,50 [15,00]"));
    QCOMPARE(model->data(model->index(1, 0), Qt::DisplayRole).toString(),
             QStringLiteral("Mütze 1  ,00 [,00]"));
    QCOMPARE(model->data(model->index(2, 0), Qt::DisplayRole).toString(),
             QStringLiteral("Kabel 4711 rot 12,50 [15,00]"));
    QCOMPARE(basket->Grid()->verticalHeader()->defaultSectionSize(), 18);
    // Painting every row leaves the cursor alone.
    TVirtualDataSet& rows = request_->OutgoingRows();
    // Dataset record 2 matches grid row 1, which is 0-based. grab paints every row, and the cursor
    // must still be on record 2 afterwards.
    rows.SetRecNo(2);
    QVERIFY(!basket->grab().isNull());
    QCOMPARE(rows.RecNo(), 2);
    QCOMPARE(basket->Grid()->currentIndex().row(), 1);

    // The grid's row is the dataset's: Delete removes it.
    basket->Grid()->setCurrentIndex(model->index(0, 0));
    QCOMPARE(rows.RecNo(), 1);
    QTest::keyClick(basket->Grid(), Qt::Key_Delete);
    QCOMPARE(model->rowCount(), 2);
    // Deleting the first Kabel leaves the third row and the second Kabel, in that order, in the
    // Text field.
    QCOMPARE(test::Column(rows, 1), (std::vector<std::string>{"M\xFCtze", "Kabel"}));
    basket->EmptyAction()->trigger();
    QCOMPARE(model->rowCount(), 0);
    // Delete on an empty basket must leave the record count at 0.
    QTest::keyClick(basket->Grid(), Qt::Key_Delete);  // empty: nothing to delete
    QCOMPARE(rows.RecordCount(), 0);
  }

  void SendHandsOverTheDatasetAndKeepsTheRows() {
    TBasketCurrentView* basket = Start();
    AddGridRow(1);
    AddGridRow(2);
    QTest::mouseClick(basket->SendButton(), Qt::LeftButton);
    QCOMPARE(sends_, 1);
    // The callback gets the request's own outgoing dataset, and the window stays open with its
    // rows.
    QCOMPARE(sent_, &request_->OutgoingRows());
    QCOMPARE(basket->Model()->rowCount(), 2);
    QCOMPARE(BasketWindow(), static_cast<QWidget*>(basket));
  }

  // The close button asks the owner once; the owner's CloseBasket frees the
  // window without asking again. Also when the owner does not release it.
  void ClosingAsksTheOwnerOnce() {
    // With releases false the callback returns early, yet BasketWindow is null afterwards all the
    // same, so the window is unregistered whether or not the owner calls CloseBasket.
    for (const bool releases : {true, false}) {
      close_releases_ = releases;
      closes_ = 0;
      QPointer<TBasketCurrentView> basket = Start();
      AddGridRow(1);
      QTest::mouseClick(basket->CloseButton(), Qt::LeftButton);
      QCOMPARE(closes_, 1);
      QCOMPARE(BasketWindow(), nullptr);
      FlushDeletes();
      QVERIFY(basket.isNull());
      // A later CloseBasket finds no window and does not call the close callback again.
      CloseBasket();
      QCOMPARE(closes_, 1);
      // Clears the rows that a non-releasing owner left, so the next pass starts from an empty
      // basket.
      request_->OutgoingRows().ClearRecords();
    }
    // Started again: a new, empty window.
    close_releases_ = true;
    TBasketCurrentView* again = Start();
    QVERIFY(again != nullptr);
    QCOMPARE(again->Model()->rowCount(), 0);
  }

  void CloseBasketAndASecondShowDoNotAskTheOwner() {
    QPointer<TBasketCurrentView> first = Start();
    // A second Start replaces the first window without calling the close callback.
    QPointer<TBasketCurrentView> second = Start();
    QVERIFY(first != second);
    QCOMPARE(BasketWindow(), static_cast<QWidget*>(second.data()));
    CloseBasket();
    QCOMPARE(BasketWindow(), nullptr);
    FlushDeletes();
    QVERIFY(first.isNull());
    QVERIFY(second.isNull());
    // Neither the replacement nor CloseBasket calls the close callback.
    QCOMPARE(closes_, 0);
  }

  // The owner's objects go before its QObject part: the basket lets go of
  // the rows untouched.
  void GoesWithItsOwner() {
    QPointer<TBasketCurrentView> basket = Start();
    AddGridRow(1);
    // The request goes first, then the parent widget. The basket is unregistered and deleted
    // without the close callback.
    request_.reset();
    main_.reset();
    QCOMPARE(BasketWindow(), nullptr);
    FlushDeletes();
    QVERIFY(basket.isNull());
    QCOMPARE(closes_, 0);
  }

  void SavesAndOpensBasketFiles() {
    TBasketCurrentView* basket = Start();
    AddGridRow(1);
    AddGridRow(3);
    // Basket files live in a baskets subfolder of the source folder. FromAnsi turns the 8-bit path
    // into a QString.
    const QString folder = FromAnsi(request_->SourceFolder() + "baskets/");
    QString asked_folder, proposed;
    bool asked_save = false;
    QString answer = folder + QStringLiteral("Angebot.txt");
    // The order's address is what the save dialog proposes as the file name.
    basket->SetOrderReader([] {
      TCurrentOrder order;
      order.Address =
          "M\xFCller & Co: K\xF6ln/S\xFC"
          "d";
      return order;
    });
    basket->SetFileChooser([&](QWidget*, bool save, const QString& start, const QString& name) {
      asked_save = save;
      asked_folder = start;
      proposed = name;
      return answer;
    });
    basket->SaveAction()->trigger();
    QVERIFY(asked_save);
    QCOMPARE(asked_folder, folder);
    // The proposal is the address with ':' and '/' removed, while spaces and '&' are kept.
    QCOMPARE(proposed, QStringLiteral("Müller & Co KölnSüd"));
    // Whatever extension the chooser returns, the file is written with the .file extension and no
    // .txt file is created.
    const std::string file = request_->SourceFolder() + "baskets/Angebot.file";
    QVERIFY(dir_->Exists(file));
    QVERIFY(!dir_->Exists(request_->SourceFolder() + "baskets/Angebot.txt"));
    // Two records of the five text fields; the empty texts are null.
    QCOMPARE(QString::fromStdString(test::Hex(dir_->ReadFile(file))),
             QString::fromLatin1("54 50 46 30 01 "
                                 "01 02 00 08 06 04 34 37 31 31 08 06 05 4B 61 62 65 6C "
                                 "08 06 03 72 6F 74 08 06 04 31 32 2E 35 08 06 01 6D 00 "
                                 "01 02 00 08 06 01 31 08 14 06 00 00 00 4D C3 BC 74 7A 65 "
                                 "09 08 06 01 78 09 00 "
                                 "00"));

    // Opening replaces the rows and shows the first.
    AddGridRow(2);
    // A third row is added first to show that opening replaces the rows: 3 rows become the file's
    // 2.
    QCOMPARE(basket->Model()->rowCount(), 3);
    answer = FromAnsi(file);
    basket->OpenAction()->trigger();
    // Open passes save = false to the chooser and starts in the same baskets folder.
    QVERIFY(!asked_save);
    QCOMPARE(asked_folder, folder);
    QCOMPARE(basket->Model()->rowCount(), 2);
    QCOMPARE(basket->Model()->data(basket->Model()->index(1, 0), Qt::DisplayRole).toString(),
             QStringLiteral("Mütze 1  ,00 [,00]"));
    QCOMPARE(request_->OutgoingRows().RecNo(), 1);
    QCOMPARE(basket->Grid()->currentIndex().row(), 0);

    // Cancelled dialogs change nothing.
    answer.clear();
    basket->OpenAction()->trigger();
    basket->SaveAction()->trigger();
    QCOMPARE(basket->Model()->rowCount(), 2);
  }

  // A basket that cannot be written is not passed over in silence.
  void SayWhenASaveFails() {
    TBasketCurrentView* basket = Start();
    AddGridRow(1);
    // An empty order has no address to turn into a file name.
    basket->SetOrderReader([] { return TCurrentOrder{}; });
    QString proposed = QStringLiteral("-");
    basket->SetFileChooser([&](QWidget*, bool, const QString&, const QString& name) {
      proposed = name;
      // The subfolder fehlt is never created, so writing the basket fails.
      return FromAnsi(dir_->path() + "fehlt/Angebot");
    });
    MessageBoxCapture capture;
    basket->SaveAction()->trigger();
    QCOMPARE(proposed, QString());  // no host: no name to propose
    // Exactly one message is expected, and its text starts with the save-failure message.
    QCOMPARE(capture.texts().size(), 1);
    QVERIFY(
        capture.texts()[0].startsWith(QStringLiteral("Der Korb konnte nicht gespeichert werden:")));
  }
};

QTEST_MAIN(BasketWindowTest)
#include "basket_window_test.moc"
