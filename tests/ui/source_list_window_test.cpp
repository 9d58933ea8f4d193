/*
 * Drives the source list window TDeliveryEdit end to end against a scratch directory. Each test
 * writes DeliveryList.txt and source folders under root/, builds the window over a TCSVRequest,
 * and afterwards checks the list file, setup.txt and the generated files. init creates the scratch
 * directory, request, dispatcher and job queue and gives the queue to the request; cleanup shuts
 * the queue down and detaches it from the request before destroying it. Modal steps, such as the
 * name dialog, the field assignment window and the list shown by ShowSourceList, are answered by
 * WhenModal timers armed before the blocking call, and MessageBoxCapture records any message
 * boxes. Imports run as jobs, so tests wait for them with QTRY on the window's result or on the
 * captured texts.
 */
#include "ui/sources/source_list_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

#include "common/number_format.h"
#include "common/settings.h"
#include "jobs/api_access.h"
#include "sources/csv_request.h"
#include "support/scratch_dir.h"
#include "ui/clipboard_mime.h"
#include "ui/markup/mini_html_label.h"
#include "ui/markup/mini_html_menu.h"
#include "ui/message_box.h"
#include "ui/qt_dispatcher.h"
#include "ui/sources/field_assignment_window.h"
#include "ui/sources/file_name_edit.h"
#include "ui/text_convert.h"

using namespace av;
using namespace av::ui;

namespace {

// Runs act on the first modal window of type T as soon as it is open.
template <typename T>
void WhenModal(std::function<void(T&)> act) {
  // The timer has no parent and is created on the heap, so it outlives this call; it deletes
  // itself once it has matched a window.
  auto* timer = new QTimer();
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    // qobject_cast filters by type, so a modal window of another type is skipped and polling goes
    // on.
    auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!window) return;
    timer->stop();
    timer->deleteLater();
    // The timer has already stopped, so act runs only once even if it opens further modal windows.
    act(*window);
  });
  timer->start();
}

// Confirms the field assignment with the category "Gruppe", the search
// columns Nr and Text and the price "Preis".
void AssignWhenAsked() {
  // The second argument indexes the columns of kCsv's header (Nr, Text, Gruppe, Preis) and the
  // third names the target they are dropped on. Nr and Text share target 1, which becomes FindCols
  // in the setup that ImportThroughTheAssignmentWindow checks.
  WhenModal<TVisualDeliverySetup>([](TVisualDeliverySetup& window) {
    window.Drop("LB", 2, "0", -1);
    window.Drop("LB", 0, "1", -1);
    window.Drop("LB", 1, "1", -1);
    window.Drop("LB", 3, "7", -1);
    // Next confirms the assignment and lets the import go on.
    window.NextButton()->click();
  });
}

// A semicolon-separated file with CRLF line ends and decimal commas; its two rows fall into the
// categories Rohre and Fittinge, which later appear as category files.
constexpr char kCsv[] = "Nr;Text;Gruppe;Preis\r\n1;Rohr;Rohre;2,50\r\n2;Bogen;Fittinge;1,10\r\n";

QByteArray Bytes(const std::string& text) {
  return QByteArray::fromStdString(text);
}

// A missing name yields a marker string that no expected caption equals, so the compare fails
// instead of crashing.
QString Markup(const QMenu& menu, const char* name) {
  for (QAction* action : menu.actions()) {
    if (action->objectName() == QLatin1String(name)) return MiniHtmlCaption(*action);
  }
  return QStringLiteral("<missing>");
}

// Returns nullptr when no action has that object name.
QAction* Action(const QMenu& menu, const char* name) {
  for (QAction* action : menu.actions()) {
    if (action->objectName() == QLatin1String(name)) return action;
  }
  return nullptr;
}

}  // namespace

class SourceListWindowTest : public QObject {
  Q_OBJECT
 private:
  // init recreates this for each test, so every test starts with an empty scratch tree.
  std::unique_ptr<test::ScratchDir> dir_;
  std::unique_ptr<TCSVRequest> request_;
  std::unique_ptr<QtDispatcher> dispatcher_;
  std::unique_ptr<TAPIAccess> jobs_;

  // The path ends in a slash so that file and folder names can simply be appended.
  std::string root() const { return dir_->path() + "root/"; }
  std::string ListFile() const { return dir_->ReadFile(root() + "DeliveryList.txt"); }

  // Writes the raw bytes of the list file: one source name per CRLF-terminated line.
  void List(const std::string& bytes) { dir_->WriteFile(root() + "DeliveryList.txt", bytes); }

 private slots:
  void init() {
    dir_ = std::make_unique<test::ScratchDir>();
    // Puts the number format back to its default before each test.
    SetNumberFormat(NumberFormat{});
    request_ = std::make_unique<TCSVRequest>(root());
    dispatcher_ = std::make_unique<QtDispatcher>();
    jobs_ = std::make_unique<TAPIAccess>(*dispatcher_);
    // The request needs the queue before any window imports; cleanup clears it again before the
    // queue is destroyed.
    request_->SetJobs(jobs_.get());
  }

  void cleanup() {
    // The queue is shut down first, with events processed, and the objects are then destroyed in
    // the reverse order of init.
    jobs_->Shutdown([] { QCoreApplication::processEvents(); });
    request_->SetJobs(nullptr);
    jobs_.reset();
    dispatcher_.reset();
    request_.reset();
    dir_.reset();
  }

  void WindowAsDesigned() {
    TDeliveryEdit window(nullptr, *request_);
    window.show();
    QCOMPARE(window.windowTitle(), QStringLiteral("Name"));
    QCOMPARE(window.Header()->text(),
             QStringLiteral("Quelle w\u00E4hlen: <a href=\"A\">Neue Quelle</a> "
                            "<a href=\"O\">Optionen</a>"));
    QCOMPARE(window.FileButton()->text(), QStringLiteral("Datei \u00F6ffnen oder Drag && Drop"));
    QCOMPARE(window.OkButton()->text(), QStringLiteral("Fertig!"));
    QVERIFY(window.OkButton()->font().bold());
    // No list file is written here, so nothing is selected and Fertig! stays disabled.
    QVERIFY(!window.OkButton()->isEnabled());
    QVERIFY(!window.ProgressPanel()->isVisible());
    QCOMPARE(window.ProgressLabel()->text(), QStringLiteral("Warten.."));
    QCOMPARE(window.minimumSize(), QSize(300, 300));
    QCOMPARE(window.maximumSize(), QSize(900, 900));
  }

  void ListShowsSourcesAndTheirFiles() {
    List("Alpha\r\nBeta\r\n");
    dir_->MakeFolder(root() + "Beta");
    dir_->WriteFile(root() + "Beta/setup.txt", "OrgFileName=/daten/beta.csv\r\n");
    // The stored last-source index 1 selects Beta when the window opens.
    WriteModeInteger(kLastSourceKey, 1);
    TDeliveryEdit window(nullptr, *request_);
    window.show();
    QCOMPARE(window.List()->count(), 2);
    // Names are shown in bold. A source whose setup.txt has an OrgFileName gets a second line in
    // blue with that path.
    QCOMPARE(window.List()->item(0)->text(), QStringLiteral("<b>Alpha</b>"));
    QCOMPARE(window.List()->item(1)->text(),
             QStringLiteral("<b>Beta</b><br><font color=\"clblue\">/daten/beta.csv</font>"));
    QCOMPARE(window.List()->currentRow(), 1);
    QCOMPARE(window.SelectedName(), std::string("Beta"));
    // With a source selected, Fertig! is enabled.
    QVERIFY(window.OkButton()->isEnabled());
    // Items are 1.5 times as high as their text: two lines are higher than one.
    QVERIFY(window.List()->visualItemRect(window.List()->item(1)).height() >
            window.List()->visualItemRect(window.List()->item(0)).height());
  }

  void AddingAndRemovingSources() {
    TDeliveryEdit window(nullptr, *request_);
    window.show();
    // The name dialog: made safe, listed and selected.
    QString title, label;
    WhenModal<TFileNameEdit>([&](TFileNameEdit& dialog) {
      title = dialog.windowTitle();
      label = dialog.findChild<QLabel*>()->text();
      QVERIFY(dialog.Edit()->font().bold());
      // Cleaning trims the spaces and drops the angle brackets while keeping the letters between
      // them, which leaves Katalog.
      dialog.Edit()->setText(QStringLiteral(" Kat<a>log "));
      // Return accepts the dialog, so NewSource goes on to add the name.
      QTest::keyClick(dialog.Edit(), Qt::Key_Return);
    });
    window.NewSource();
    QCOMPARE(title, QStringLiteral("Name"));
    QCOMPARE(label, QStringLiteral("Name eingeben:"));
    QCOMPARE(Bytes(ListFile()), QByteArray("Katalog\r\n"));
    QCOMPARE(window.SelectedName(), std::string("Katalog"));
    QVERIFY(window.OkButton()->isEnabled());
    // Escape adds nothing.
    WhenModal<TFileNameEdit>([](TFileNameEdit& dialog) {
      dialog.Edit()->setText(QStringLiteral("Nichts"));
      // Escape cancels the dialog, and the typed name is discarded.
      QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    window.NewSource();
    QCOMPARE(Bytes(ListFile()), QByteArray("Katalog\r\n"));

    // Before any import the same name is listed again; once the source has
    // its folder, the new one is numbered.
    QCOMPARE(window.AddNamedSource(QStringLiteral("Katalog")), std::string("Katalog"));
    QCOMPARE(Bytes(ListFile()), QByteArray("Katalog\r\nKatalog\r\n"));
    dir_->MakeFolder(root() + "Katalog");
    // Once the folder exists, the name clashes regardless of case, so [1] is appended to the name
    // as typed.
    QCOMPARE(window.AddNamedSource(QStringLiteral("katalog")), std::string("katalog[1]"));
    QCOMPARE(Bytes(ListFile()), QByteArray("Katalog\r\nKatalog\r\nkatalog[1]\r\n"));
    // The new entry becomes the selection.
    QCOMPARE(window.List()->currentRow(), 2);
    // Nothing left of the name: nothing added.
    QCOMPARE(window.AddNamedSource(QStringLiteral(" <>| ")), std::string());
    // A name that cannot be a folder is refused with the request's message.
    {
      MessageBoxCapture capture;
      // .. survives the cleaning, but the request refuses it and shows its message once.
      QCOMPARE(window.AddNamedSource(QStringLiteral("..")), std::string());
      QCOMPARE(capture.texts(),
               QStringList{QStringLiteral("Ung\u00FCltiger Name f\u00FCr eine Quelle: \"..\"")});
    }
    // Neither refused name changed the list.
    QCOMPARE(window.List()->count(), 3);

    // Removing the last item selects the new last one.
    window.RemoveSelected();
    // Only the last line of the list file is removed.
    QCOMPARE(Bytes(ListFile()), QByteArray("Katalog\r\nKatalog\r\n"));
    QCOMPARE(window.List()->currentRow(), 1);
    QCOMPARE(window.SelectedName(), std::string("Katalog"));
    window.List()->setCurrentRow(0);
    // Removing the first Katalog also deletes the Katalog folder, even though an entry with that
    // name remains.
    window.RemoveSelected();
    QCOMPARE(Bytes(ListFile()), QByteArray("Katalog\r\n"));
    QVERIFY(!dir_->Exists(root() + "Katalog"));
    QCOMPARE(window.List()->currentRow(), 0);
    window.RemoveSelected();
    // Once the list is empty the file is empty, nothing is selected and Fertig! is disabled again.
    QCOMPARE(Bytes(ListFile()), QByteArray(""));
    QCOMPARE(window.SelectedName(), std::string());
    QVERIFY(!window.OkButton()->isEnabled());
  }

  void AnswersOneAndTwo() {
    List("Alpha\r\nBeta\r\n");
    std::string name;
    // ShowSourceList runs the window modally, so the selection and the click come from the timer.
    WhenModal<TDeliveryEdit>([](TDeliveryEdit& window) {
      window.List()->setCurrentRow(1);
      window.OkButton()->click();
    });
    // Fertig! returns 1, stores the chosen name and records its row as the last source.
    QCOMPARE(ShowSourceList(nullptr, *request_, name), 1);
    QCOMPARE(name, std::string("Beta"));
    QCOMPARE(ReadModeInteger(kLastSourceKey, -1), 1);

    WhenModal<TDeliveryEdit>(
        [](TDeliveryEdit& window) { QTest::keyClick(&window, Qt::Key_Escape); });
    // Escape makes ShowSourceList return 2.
    QCOMPARE(ShowSourceList(nullptr, *request_, name), 2);

    // A double click on an item is "Fertig!" for that source.
    WhenModal<TDeliveryEdit>([](TDeliveryEdit& window) {
      QListWidget* list = window.List();
      const QPoint at = list->visualItemRect(list->item(0)).center();
      // The single click selects the row first, and the double click then confirms it.
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
      QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    });
    QCOMPARE(ShowSourceList(nullptr, *request_, name), 1);
    QCOMPARE(name, std::string("Alpha"));
    // The double-clicked row 0 replaces the stored row 1.
    QCOMPARE(ReadModeInteger(kLastSourceKey, -1), 0);
  }

  void LayoutIsStored() {
    {
      TDeliveryEdit window(nullptr, *request_);
      window.show();
      window.resize(420, 510);
      // Escape closes the window; the size is stored under TDeliveryEdit.Width and
      // TDeliveryEdit.Height by the time this scope ends.
      QTest::keyClick(&window, Qt::Key_Escape);
    }
    QCOMPARE(ReadModeInteger("TDeliveryEdit.Width", -1), 420);
    QCOMPARE(ReadModeInteger("TDeliveryEdit.Height", -1), 510);
    TDeliveryEdit again(nullptr, *request_);
    again.show();
    // A new window opens at the stored size.
    QCOMPARE(again.size(), QSize(420, 510));
  }

  void ImportThroughTheAssignmentWindow() {
    List("Katalog\r\n");
    const std::string csv = dir_->path() + "liste.csv";
    dir_->WriteFile(csv, kCsv);
    bool busy = false;
    WhenModal<TDeliveryEdit>([&](TDeliveryEdit& window) {
      window.List()->setCurrentRow(0);
      // Delivering a file starts the import, and the window reports busy before the assignment
      // window has opened.
      window.DeliverFiles({FromAnsi(csv)});
      busy = window.Busy();
      // The outer watcher has already stopped, so this new watcher alone answers the assignment
      // window.
      AssignWhenAsked();
    });
    std::string name;
    // The modal call returns 6 only after the import has finished.
    QCOMPARE(ShowSourceList(nullptr, *request_, name), 6);
    QVERIFY(busy);
    QCOMPARE(name, std::string("Katalog"));
    // The setup holds what the assignment produced: search columns, price factor, category name
    // and index, price column, and the path of the imported file.
    QCOMPARE(Bytes(dir_->ReadFile(root() + "Katalog/setup.txt")),
             Bytes("FindCols=\"Nr\",\"Text\"\r\n"
                   "PriceFactor=1\r\n"
                   "CategoryColName=Gruppe\r\n"
                   "CategoryCol=2\r\n"
                   "CategoryFromFirstWord=0\r\n"
                   "Price=\"Preis\"\r\n"
                   "OrgFileName=" +
                   csv + "\r\n"));
    // main.file, plus one file per category value.
    QVERIFY(dir_->Exists(root() + "Katalog/main/main.file"));
    QVERIFY(dir_->Exists(root() + "Katalog/files/Rohre.file"));
    // Row 0 is stored as the last source.
    QCOMPARE(ReadModeInteger(kLastSourceKey, -1), 0);
  }

  void DroppedFilesAreImported() {
    List("Katalog\r\n");
    WriteModeInteger(kLastSourceKey, 0);
    const std::string csv = dir_->path() + "liste.csv";
    dir_->WriteFile(csv, kCsv);
    TDeliveryEdit window(nullptr, *request_);
    window.show();
    // The drag events are sent only once the window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget* over = window.List()->viewport();
    const QPoint at(10, 10);

    // Text is no file.
    QMimeData text;
    text.setText(FromAnsi(csv));
    QDragEnterEvent refused(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(over, &refused);
    // A drag that carries only text is refused.
    QVERIFY(!refused.isAccepted());

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(FromAnsi(csv)),
                   QUrl::fromLocalFile(QStringLiteral("/zweite/datei.csv"))});
    QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(over, &enter);
    // A drag that carries local file URLs is accepted, even though the second file does not exist.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(over, &drop);
    // The drop starts the import, and the setup checked below names the first file.
    QVERIFY(window.Busy());
    // While the order is on its way, further files are ignored.
    window.DeliverFiles({QStringLiteral("/zweite/datei.csv")});
    AssignWhenAsked();
    // QTRY keeps the event loop running so the job can finish and the assignment answer can fire.
    QTRY_COMPARE(window.result(), 6);
    QVERIFY(dir_->ReadFile(root() + "Katalog/setup.txt").find("OrgFileName=" + csv + "\r\n") !=
            std::string::npos);
  }

  void FilesNeedASelectedSourceAndAnIdleWindow() {
    List("Katalog\r\n");
    // -1 leaves nothing selected when the window opens.
    WriteModeInteger(kLastSourceKey, -1);
    TDeliveryEdit window(nullptr, *request_);
    window.show();
    QCOMPARE(window.List()->currentRow(), -1);
    // With no source selected, the file is ignored and no import starts.
    window.DeliverFiles({QStringLiteral("/fehlt.csv")});
    QVERIFY(!window.Busy());
    // The file dialog's choice takes the same road.
    window.SetFileChooser([] { return QString(); });
    window.ChooseFile();
    QVERIFY(!window.Busy());
  }

  void ImportFailureShowsTheJobsText() {
    List("Katalog\r\n");
    const std::string csv = dir_->path() + "doppelt.csv";
    // The header repeats A next to a column called A[1]; the message this import fails with is
    // checked below.
    dir_->WriteFile(csv, "A;A[1];A\r\n1;2;3\r\n");
    MessageBoxCapture capture;
    TDeliveryEdit window(nullptr, *request_);
    window.show();
    window.List()->setCurrentRow(0);
    WhenModal<TVisualDeliverySetup>(
        [](TVisualDeliverySetup& assignment) { assignment.NextButton()->click(); });
    window.SetFileChooser([csv] { return FromAnsi(csv); });
    window.ChooseFile();
    QVERIFY(window.Busy());
    // This waits for the failed job's message to be captured.
    QTRY_COMPARE(capture.texts().size(), 1);
    QCOMPARE(capture.texts().front(),
             QStringLiteral("Eine Komponente mit der Bezeichnung A[1] existiert bereits"));
    // After the failure the window is idle, enabled and still open, with no result.
    QVERIFY(!window.Busy());
    QVERIFY(window.isEnabled());
    QCOMPARE(window.result(), 0);
    QVERIFY(window.isVisible());
  }

  void ConversionsComeFirst() {
    List("Katalog\r\n");
    WriteModeInteger(kLastSourceKey, 0);
    TDeliveryEdit window(nullptr, *request_);
    window.show();

    // A workbook that cannot be read: its message, and the window takes the
    // next file.
    const std::string broken = dir_->path() + "kaputt.xlsx";
    dir_->WriteFile(broken, "PK\x03\x04 nicht wirklich");
    {
      MessageBoxCapture capture;
      // The message is captured, and the window stays idle with its panel hidden and no setup
      // written.
      window.DeliverFiles({FromAnsi(broken)});
      QTRY_COMPARE(capture.texts().size(), 1);
      QVERIFY(!window.Busy());
      QVERIFY(!window.ProgressPanel()->isVisible());
      QVERIFY(!dir_->Exists(root() + "Katalog/setup.txt"));
    }

    // A DATANORM file is assigned by the columns of its conversion; the
    // setup keeps the file the user chose.
    const std::string datanorm = dir_->path() + "ARTIKEL.001";
    std::string lines;
    while (lines.size() < 3000) lines += "X;kein Datensatz\r\n";
    dir_->WriteFile(datanorm, lines);
    QString first_column;
    QString progress;
    bool panel = false;
    WhenModal<TVisualDeliverySetup>([&](TVisualDeliverySetup& assignment) {
      // The assignment window lists the columns of the conversion, not those of the raw file.
      first_column = assignment.ColumnList()->item(0)->text();
      // Read while the assignment is open, when the panel still shows the conversion's last
      // progress.
      panel = window.ProgressPanel()->isVisible();
      progress = window.ProgressLabel()->text();
      assignment.NextButton()->click();
    });
    window.DeliverFiles({FromAnsi(datanorm)});
    QTRY_COMPARE(window.result(), 6);
    QCOMPARE(first_column, QStringLiteral("Artikelnummer"));
    // The conversion's last report: all of its kilobytes.
    QVERIFY(panel);
    // 3006 / 1024 in integer arithmetic gives a kb value of 2.
    const QString kb = QString::number(lines.size() / 1024);
    QVERIFY2(progress.startsWith(QStringLiteral("<b>") + kb + QStringLiteral(" kb</b> von <b>") +
                                 kb + QStringLiteral(" kb</b><br><b>")),
             qPrintable(progress));
    QVERIFY(progress.endsWith(QStringLiteral(" Sek.</b> auflaufend")));
    // The panel is hidden again once the import is done.
    QVERIFY(!window.ProgressPanel()->isVisible());
    QVERIFY(dir_->ReadFile(root() + "Katalog/setup.txt").find("OrgFileName=" + datanorm + "\r\n") !=
            std::string::npos);
  }

  void PasteOfCsvData() {
    List("Katalog\r\n");
    WriteModeInteger(kLastSourceKey, 0);
    TDeliveryEdit window(nullptr, *request_);
    window.show();
    // Pasted data is written to this file under the temporary folder before it is imported.
    const std::string clip = dir_->tmp() + "OVTempDir/clip.csv";

    // Plain text is no "CSV" data.
    QApplication::clipboard()->setText(QStringLiteral("Nr;Text\r\n1;Rohr\r\n"));
    {
      MessageBoxCapture capture(true);
      window.PasteCsv();
      QVERIFY(capture.texts().isEmpty());
      QVERIFY(!window.Busy());
    }

    auto* mime = new QMimeData();
    mime->setText(QStringLiteral("ignored"));
    // The CSV bytes go under the registered clipboard format; the text part is not used.
    mime->setData(RegisteredFormatMime(kCsvClipboardFormat), QByteArray(kCsv));
    QApplication::clipboard()->setMimeData(mime);
    const QString question = QStringLiteral(
        "CSV Daten in \"Katalog\" verbauen?<br><b>Vorhandene Inhalte werden ersetzt!");
    {
      // Answering no: the question is asked, but nothing is written and no import starts.
      MessageBoxCapture capture(false);
      window.PasteCsv();
      QCOMPARE(capture.texts(), QStringList{question});
      QVERIFY(!window.Busy());
      QVERIFY(!dir_->Exists(clip));
    }
    // From here on, every question is answered yes.
    MessageBoxCapture capture(true);
    // Ctrl+V is the key of it.
    window.activateWindow();
    // The shortcut is sent only once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(window.List(), Qt::Key_V, Qt::ControlModifier);
    AssignWhenAsked();
    QCOMPARE(capture.texts(), QStringList{question});
    QVERIFY(window.Busy());
    // The clipboard bytes are written unchanged to the file, which becomes the setup's
    // OrgFileName.
    QCOMPARE(Bytes(dir_->ReadFile(clip)), QByteArray(kCsv));
    QTRY_COMPARE(window.result(), 6);
    QVERIFY(dir_->Exists(root() + "Katalog/main/main.file"));
    QVERIFY(dir_->ReadFile(root() + "Katalog/setup.txt").find("OrgFileName=" + clip + "\r\n") !=
            std::string::npos);
  }

  void ReimportFromTheLastFile() {
    List("Katalog\r\n");
    WriteModeInteger(kLastSourceKey, 0);
    const std::string csv = dir_->path() + "liste.csv";
    dir_->WriteFile(csv, kCsv);
    dir_->MakeFolder(root() + "Katalog");
    // An existing setup with a part number column and a category column; its OrgFileName points to
    // the CSV that is read again.
    dir_->WriteFile(root() + "Katalog/setup.txt",
                    "PartNumber=\"Nr\"\r\nCategoryColName=Gruppe\r\nCategoryCol=2\r\nOrgFileName=" +
                        csv + "\r\n");
    TDeliveryEdit window(nullptr, *request_);
    window.show();
    QStringList shown;
    WhenModal<TVisualDeliverySetup>([&shown](TVisualDeliverySetup& assignment) {
      // Role lists 0 and 6 start with the stored category column and part number column.
      shown << assignment.RoleList(0)->item(0)->text() << assignment.RoleList(6)->item(0)->text();
      // Closing the window instead of pressing Next still lets the import finish with result 6.
      assignment.close();
    });
    window.Resync();
    QVERIFY(window.Busy());
    QTRY_COMPARE(window.result(), 6);
    QCOMPARE(shown, QStringList({"Gruppe", "Nr"}));
    // Fittinge.file shows that the CSV was read again.
    QVERIFY(dir_->Exists(root() + "Katalog/files/Fittinge.file"));
  }

  void ContextMenuFollowsTheSelection() {
    List("Alpha\r\nBeta\r\n");
    const std::string file = dir_->path() + "beta.csv";
    dir_->WriteFile(file, kCsv);
    dir_->MakeFolder(root() + "Beta");
    dir_->WriteFile(root() + "Beta/setup.txt", "OrgFileName=" + file + "\r\n");
    dir_->MakeFolder(root() + "Alpha");
    dir_->WriteFile(root() + "Alpha/setup.txt", "OrgFileName=/gibt/es/nicht.csv\r\n");
    WriteModeInteger(kLastSourceKey, 1);
    TDeliveryEdit window(nullptr, *request_);
    window.show();
    QMenu& menu = *window.ContextMenu();

    // The captions depend on the selected source, so the menu is prepared again for the current
    // row.
    window.PrepareMenu();
    QCOMPARE(Markup(menu, "MNU_DESKTOP"),
             QStringLiteral("Verkn\u00FCpfung f\u00FCr <font color=\"clnavy\">Beta</font>"
                            "<font color=\"clblack\"> erstellen</font>"));
    // The desktop link entry is the menu's default action.
    QCOMPARE(menu.defaultAction(), Action(menu, "MNU_DESKTOP"));
    QCOMPARE(Markup(menu, "MNU_DELETE"),
             QStringLiteral("<b><font color=\"clnavy\">Beta</font></b>"
                            "<font color=\"clblack\"> entfernen und l\u00F6schen</font>"));
    QCOMPARE(Markup(menu, "MNU_RESYNC"),
             QStringLiteral("<b>Aus letzer Quelle neu einlesen</b> ") + FromAnsi(file));
    QCOMPARE(Markup(menu, "MNU_SOURCEFILE"), QStringLiteral("Diese Quelle anzeigen"));
    // N2 and N3 are shown and hidden together with the re-import and show-source entries.
    for (const char* name : {"N2", "MNU_RESYNC", "N3", "MNU_SOURCEFILE"}) {
      QVERIFY2(Action(menu, name)->isVisible(), name);
    }

    // A last file that is gone hides what needs it.
    window.List()->setCurrentRow(0);
    window.PrepareMenu();
    for (const char* name : {"N2", "MNU_RESYNC", "N3", "MNU_SOURCEFILE"}) {
      QVERIFY2(!Action(menu, name)->isVisible(), name);
    }
    // Deleting does not depend on the file.
    QVERIFY(Action(menu, "MNU_DELETE")->isEnabled());

    // Without a selection only the design captions, disabled.
    window.List()->clearSelection();
    window.PrepareMenu();
    // These are the fixed captions with no source name, as the design gives them.
    QCOMPARE(Markup(menu, "MNU_DESKTOP"), QStringLiteral("Verkn\u00FCpfung erstellen"));
    QCOMPARE(Markup(menu, "MNU_DELETE"), QStringLiteral("Entfernen und  l\u00F6schen"));
    QVERIFY(!Action(menu, "MNU_DESKTOP")->isEnabled());
    QVERIFY(!Action(menu, "MNU_DELETE")->isEnabled());
  }

  void DesktopLinkOfASource() {
    List("Beta\r\n");
    WriteModeInteger(kLastSourceKey, 0);
    TDeliveryEdit window(nullptr, *request_);
    window.show();
    {
      MessageBoxCapture capture;
      // The link is written to the desktop under the scratch home, and the confirmation shows its
      // name.
      window.CreateLink();
      QCOMPARE(capture.texts(),
               QStringList{QStringLiteral(
                   "Die Verkn\u00FCpfung wurde auf dem Desktop unter folgenden Namen erzeugt:"
                   "<BR><B>Reverura & Zozozo</B> Beta")});
    }
    const QByteArray program = QCoreApplication::applicationFilePath().toUtf8();
    const QByteArray folder = QCoreApplication::applicationDirPath().toUtf8();
    // The desktop entry starts this program with the source name as its argument and the program's
    // folder as working directory.
    QCOMPARE(Bytes(dir_->ReadFile(dir_->home() + "Desktop/Reverura & Zozozo Beta.desktop")),
             "[Desktop Entry]\nType=Application\nName=Reverura & Zozozo Beta\nComment=Beta\n"
             "Exec=\"" +
                 program + "\" \"Beta\"\nPath=" + folder + "\nTerminal=false\n");

    // A link that cannot be written is reported as such.
    dir_->MakeFolder(dir_->home() + ".config");
    // The configured desktop folder is the existing link file itself, so the link cannot be
    // written there.
    dir_->WriteFile(dir_->home() + ".config/user-dirs.dirs",
                    "XDG_DESKTOP_DIR=\"$HOME/Desktop/Reverura & Zozozo Beta.desktop\"\n");
    MessageBoxCapture capture;
    window.CreateLink();
    QCOMPARE(capture.texts().size(), 1);
    // Only the fixed start of the failure message is checked; the reason after it is not.
    QVERIFY(capture.texts().front().startsWith(
        QStringLiteral("Die Verkn\u00FCpfung konnte nicht erzeugt werden:<br>")));
  }
};

QTEST_MAIN(SourceListWindowTest)
#include "source_list_window_test.moc"
