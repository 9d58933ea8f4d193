/*
 * Tests TVisualDeliverySetup, the window that assigns CSV columns to roles by moving entries
 * between the column list "LB" and one list per role, numbered from 0. Most tests call Drop with a
 * source list, an index, a target list and a position to replay drags, and one test sends a real
 * drag-enter and drop pair carrying the field MIME type. ShowFieldAssignment runs the window
 * modally, so WhenWindowOpens must be set up before it to act on the open window. After the Next
 * button or the close button, setup.txt in the folder is read back and compared byte for byte.
 */
#include "ui/sources/field_assignment_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "common/number_format.h"
#include "sources/csv_setup.h"
#include "support/scratch_dir.h"
#include "ui/markup/mini_html_label.h"

using namespace av;
using namespace av::ui;

namespace {

// Runs act on the field assignment window as soon as it is open.
void WhenWindowOpens(std::function<void(TVisualDeliverySetup&)> act) {
  // The timer is created on the heap and frees itself with deleteLater, because the caller returns
  // and then blocks in the modal window before the timer ever fires.
  auto* timer = new QTimer();
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    auto* window = qobject_cast<TVisualDeliverySetup*>(QApplication::activeModalWidget());
    if (!window) return;
    // Stopped before act runs, so act runs only once even if it opens or closes windows.
    timer->stop();
    timer->deleteLater();
    act(*window);
  });
  timer->start();
}

QStringList Entries(const QListWidget* list) {
  QStringList entries;
  for (int i = 0; i < list->count(); ++i) entries << list->item(i)->text();
  return entries;
}

// Column names in the same order as the CSV header written in ClosingWritesTheSetup.
const std::vector<std::string> kColumns = {"Nr", "Text", "Gruppe", "Preis", "ME"};

}  // namespace

class FieldAssignmentWindowTest : public QObject {
  Q_OBJECT
 private:
  std::unique_ptr<test::ScratchDir> dir_;

 private slots:
  void init() {
    dir_ = std::make_unique<test::ScratchDir>();
    SetNumberFormat(NumberFormat{});
  }
  void cleanup() { dir_.reset(); }

  void TextsAsDesigned() {
    TVisualDeliverySetup window(nullptr, kColumns, TCSVSetup{});
    QCOMPARE(window.windowTitle(), QStringLiteral("Einstellen"));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("Hint"))->text(),
             QStringLiteral("Felder einfach per Drag & Drop zuweisen oder entfernen"));
    const QStringList labels = {
        QStringLiteral("Feld Category (empfohlen)"),
        QStringLiteral("Felder suchen"),
        QStringLiteral("Felder Fett"),
        QStringLiteral("Felder hervorheben, wenn Wert <> 0"),
        QStringLiteral("Feld Orvanta Bezeichnung 1"),
        QStringLiteral("Feld Orvanta Langtext"),
        QStringLiteral("Feld Orvanta Artikelnummer"),
        QStringLiteral("Feld Orvanta Preis"),
        QStringLiteral("Feld Orvanta Einheit"),
    };
    // Each role label is found by the object name RoleLabel plus its role number. plainText drops
    // the markup, which RoleLabel0's raw text still shows.
    for (int role = 0; role < kRoleCount; ++role) {
      auto* label =
          window.findChild<MiniHtmlLabel*>(QStringLiteral("RoleLabel") + QString::number(role));
      QVERIFY(label);
      QCOMPARE(label->plainText(), labels[role]);
    }
    QCOMPARE(window.findChild<MiniHtmlLabel*>(QStringLiteral("RoleLabel0"))->text(),
             QStringLiteral("Feld Category <FONT color=\"#FF0000\">(empfohlen)</FONT>"));
    QCOMPARE(window.WordBox()->text(), QStringLiteral("Bestes Wort nehmen"));
    QCOMPARE(window.NextButton()->text(), QStringLiteral("Weiter"));
    bool factor_label = false;
    // The price factor label is found by its text among all the labels.
    for (QLabel* label : window.findChildren<QLabel*>()) {
      factor_label = factor_label || label->text() == QStringLiteral("Preisfaktor");
    }
    QVERIFY(factor_label);
    QCOMPARE(Entries(window.ColumnList()), QStringList({"Nr", "Text", "Gruppe", "Preis", "ME"}));
    QCOMPARE(window.FactorEdit()->text(), QStringLiteral("1"));
  }

  void ShowsThePreviousAssignment() {
    TCSVSetup setup;
    setup.CategoryColName = "Gruppe";
    // FindCols and Price hold comma-separated quoted names, while CategoryColName holds a bare
    // name.
    setup.FindCols = "\"Nr\",\"Text\"";
    setup.Price = "\"Preis\"";
    setup.PriceFactor = 1.25;
    setup.CategoryFromFirstWord = true;
    TVisualDeliverySetup window(nullptr, kColumns, setup);
    QCOMPARE(Entries(window.RoleList(0)), QStringList{"Gruppe"});
    QCOMPARE(Entries(window.RoleList(1)), QStringList({"Nr", "Text"}));
    QCOMPARE(Entries(window.RoleList(7)), QStringList{"Preis"});
    QCOMPARE(Entries(window.RoleList(2)), QStringList());
    // The factor 1.25 is shown with the comma decimal of the default number format.
    QCOMPARE(window.FactorEdit()->text(), QStringLiteral("1,25"));
    QVERIFY(window.WordBox()->isChecked());
  }

  void DropsAndDeleteChangeTheLists() {
    TVisualDeliverySetup window(nullptr, kColumns, TCSVSetup{});
    window.show();
    // Dropping Text and then Preis on role 7 leaves only Preis, so this role holds one entry and a
    // new drop replaces the old one. A position of −1 appends.
    QVERIFY(window.Drop("LB", 1, "7", -1));
    QVERIFY(window.Drop("LB", 3, "7", -1));
    QCOMPARE(Entries(window.RoleList(7)), QStringList{"Preis"});
    // Role 1 takes several entries, kept in the order they were dropped.
    QVERIFY(window.Drop("LB", 0, "1", -1));
    QVERIFY(window.Drop("LB", 1, "1", -1));
    QVERIFY(window.Drop("LB", 4, "1", -1));
    QCOMPARE(Entries(window.RoleList(1)), QStringList({"Nr", "Text", "ME"}));
    // Reordering inside the list.
    QVERIFY(window.Drop("1", 2, "1", 0));
    QCOMPARE(Entries(window.RoleList(1)), QStringList({"ME", "Nr", "Text"}));
    // Back to the column list: the selected entry goes.
    window.RoleList(1)->setCurrentRow(1);
    QVERIFY(window.Drop("1", 1, "LB", 0));
    QCOMPARE(Entries(window.RoleList(1)), QStringList({"ME", "Text"}));
    // Delete removes the selected entry.
    window.RoleList(1)->setFocus();
    window.RoleList(1)->setCurrentRow(0);
    QTest::keyClick(window.RoleList(1), Qt::Key_Delete);
    QCOMPARE(Entries(window.RoleList(1)), QStringList{"Text"});
    // The column list still holds every column, so drops copy entries out of it rather than moving
    // them.
    QCOMPARE(Entries(window.ColumnList()), QStringList({"Nr", "Text", "Gruppe", "Preis", "ME"}));
  }

  void DropEventCarriesListAndIndex() {
    TVisualDeliverySetup window(nullptr, kColumns, TCSVSetup{});
    window.resize(800, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QMimeData mime;
    // The payload is the source list name and the index, separated by a newline: LB entry 2 is
    // Gruppe.
    mime.setData(QString::fromLatin1(kFieldDragMime.data()), QByteArrayLiteral("LB\n2"));
    QListWidget* target = window.RoleList(0);
    // As a drag does it: the enter event makes the list the drop's target.
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // The enter event must be accepted before the drop, which then adds Gruppe to role 0.
    QApplication::sendEvent(target->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target->viewport(), &drop);
    QCOMPARE(Entries(target), QStringList{"Gruppe"});
    // Other data is no entry.
    QMimeData text;
    text.setText(QStringLiteral("Preis"));
    // Plain text has no field MIME data, so the enter event is refused and the list stays empty.
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.RoleList(7)->viewport(), &refused);
    QVERIFY(!refused.isAccepted());
    QCOMPARE(Entries(window.RoleList(7)), QStringList());
  }

  // Two rows: one closes through the Next button and one through the window's close, and both must
  // write the same file.
  void ClosingWritesTheSetup_data() {
    QTest::addColumn<bool>("close_button");
    QTest::newRow("Weiter") << false;
    QTest::newRow("close button") << true;
  }

  void ClosingWritesTheSetup() {
    QFETCH(bool, close_button);
    const std::string folder = dir_->path() + "Katalog/";
    dir_->MakeFolder(folder);
    // Keys of an earlier setup not in the window are dropped, its roles kept.
    dir_->WriteFile(folder + "setup.txt", "PartNumber=\"Nr\"\r\nUnknown=1\r\n");
    const std::string csv = dir_->path() + "liste.csv";
    dir_->WriteFile(csv, "Nr;Text;Gruppe;Preis;ME\r\n1;Rohr;Rohre;2,50;m\r\n");
    WhenWindowOpens([close_button](TVisualDeliverySetup& window) {
      QCOMPARE(Entries(window.RoleList(6)), QStringList{"Nr"});
      // Gruppe to category, Nr and Text to the search roles, and Text then Preis to the price
      // role, which leaves Preis.
      window.Drop("LB", 2, "0", -1);
      window.Drop("LB", 0, "1", -1);
      window.Drop("LB", 1, "1", -1);
      window.Drop("LB", 1, "7", -1);
      window.Drop("LB", 3, "7", -1);
      // The factor typed with a point is written as "1,5".
      window.FactorEdit()->setText(QStringLiteral("1.5"));
      window.WordBox()->setChecked(true);
      if (close_button) {
        window.close();
      } else {
        window.NextButton()->click();
      }
    });
    // The last argument is written out as OrgFileName.
    ShowFieldAssignment(nullptr, folder, csv, "/daten/liste.xlsx");
    // CategoryCol=2 is the index of Gruppe in the CSV header, written next to its name.
    QCOMPARE(QByteArray::fromStdString(dir_->ReadFile(folder + "setup.txt")),
             QByteArray("FindCols=\"Nr\",\"Text\"\r\n"
                        "PartNumber=\"Nr\"\r\n"
                        "PriceFactor=1,5\r\n"
                        "CategoryColName=Gruppe\r\n"
                        "CategoryCol=2\r\n"
                        "CategoryFromFirstWord=1\r\n"
                        "Price=\"Preis\"\r\n"
                        "OrgFileName=/daten/liste.xlsx\r\n"));
  }

  void UnreadableFileStillConfirms() {
    const std::string folder = dir_->path() + "Leer/";
    WhenWindowOpens([](TVisualDeliverySetup& window) {
      // The CSV file is missing, so there are no columns, but Next still writes a setup into a
      // folder that did not exist before.
      QCOMPARE(window.ColumnList()->count(), 0);
      window.NextButton()->click();
    });
    ShowFieldAssignment(nullptr, folder, dir_->path() + "fehlt.csv", "/fehlt.csv");
    // Only the defaults are written: factor 1, CategoryCol −1 for no category column, and word box
    // off. Role keys with no entries are left out.
    QCOMPARE(QByteArray::fromStdString(dir_->ReadFile(folder + "setup.txt")),
             QByteArray("PriceFactor=1\r\n"
                        "CategoryCol=-1\r\n"
                        "CategoryFromFirstWord=0\r\n"
                        "OrgFileName=/fehlt.csv\r\n"));
  }
};

QTEST_MAIN(FieldAssignmentWindowTest)
#include "field_assignment_window_test.moc"
