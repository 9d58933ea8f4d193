/*
 * Tests MainWindow end to end on sources imported into a per-test scratch root. It covers start-up
 * with no source, with the last used source or with a named one, and the caption built from the
 * host's version answer. It checks that the selected category, sort key and window layout persist
 * between runs. It also covers refusing to close while a job runs, dropping stale view results,
 * the search box, its history and info bar, and the stay-on-top box. Options supplies the root and
 * a fixed host answer, and WaitForStartUp shows the window and waits for start-up and an empty job
 * queue.
 */
#include "ui/main_window.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <atomic>
#include <memory>
#include <thread>

#include "common/code_page.h"
#include "common/settings.h"
#include "engine/virtual_dataset.h"
#include "jobs/api_access.h"
#include "jobs/custom_data_obj.h"
#include "search/search_history.h"
#include "search/search_jobs.h"
#include "search/view_jobs.h"
#include "sources/csv_request.h"
#include "support/dataset_fixtures.h"
#include "support/scratch_dir.h"
#include "support/source_fixtures.h"
#include "tree/source_tree.h"
#include "ui/category_tree_view.h"
#include "ui/info_bar.h"
#include "ui/layout/window_layout.h"
#include "ui/main_window_texts.h"
#include "ui/markup/mini_html_label.h"
#include "ui/message_box.h"
#include "ui/search/suggest_combo_box.h"
#include "ui/text_convert.h"

using namespace av;
using namespace av::ui;

namespace {

// A job that runs until released.
class BlockingJob : public TCustomDataObj {
 public:
  // Keeps a reference to the flag, so the flag must outlive the job; the test sets it to let
  // Execute finish.
  explicit BlockingJob(std::atomic<bool>& release) : release_(release) {}
  // Polls every millisecond until the flag is set, then reports success, so the job stays pending
  // as long as the test wants.
  void Execute() override {
    while (!release_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Success = true;
  }

 private:
  std::atomic<bool>& release_;
};

// Returns the node at which ForEach stops; the lambda answers false only for a non-folder node
// with the given caption.
TreeNode* FindCategory(TDDVSTHandler& tree, const std::u16string& caption) {
  return tree.Tree().ForEach(
      [&](TreeNode& node) { return !(node.Data.Caption == caption && !node.Data.IsFolder()); });
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT
 private:
  std::unique_ptr<test::ScratchDir> dir_;
  std::string root() const { return dir_->path() + "root/"; }

  // The version is captured by value, so the lambda still works after this call returns.
  MainWindowOptions Options(std::string version = {}) const {
    MainWindowOptions options;
    options.root = root();
    options.read_host_version = [version] { return version; };
    return options;
  }

  // Imports a CSV text (UTF-8) as a source and lists it.
  void AddSource(const std::string& name, const std::string& csv, bool listed = true) {
    // With listed false the source is imported but left out of the source list, so the tests can
    // open a name that is not listed.
    test::ImportTestSource(*dir_, root(), name, csv, test::kGroupSetup, listed);
  }

  static void WaitForStartUp(MainWindow& window) {
    window.show();
    QTRY_VERIFY(window.StartedUp());
    QTRY_COMPARE(window.Jobs().PendingJobs(), 0);
  }

 private slots:
  void init() { dir_ = std::make_unique<test::ScratchDir>(); }
  void cleanup() { dir_.reset(); }

  void StartWithoutSource() {
    // An empty name and no stored last source, so start-up opens nothing and reports noSourceOpen
    // once.
    MainWindow window("", Options());
    QSignalSpy no_source(&window, &MainWindow::noSourceOpen);
    // Before start-up the title is the design caption; after it, the title comes from the empty
    // host answer.
    QCOMPARE(window.windowTitle(), FromAnsi(kDesignCaption));
    WaitForStartUp(window);
    QCOMPARE(no_source.count(), 1);
    QCOMPARE(window.windowTitle(), QStringLiteral("Orvanta l\u00E4uft nicht!"));
    QVERIFY(window.Request().CurrentSource().empty());
    QVERIFY(!window.SendButton()->isEnabled());
    QVERIFY(!window.SearchBox()->isEnabled());
  }

  void CaptionFromTheHostVersion() {
    struct Case {
      std::string answer;
      std::string caption;
    };
    const Case cases[] = {
        {"", "Orvanta l\xE4uft nicht!"},
        {"Orvanta,2.5", "Version 2.5 | Programmversion " + ProgramVersion()},
        {"Orvanta", "Version  | Programmversion " + ProgramVersion()},
        {"Orvanta,2.5,beta", "Version 2.5,beta | Programmversion " + ProgramVersion()},
    };
    // An empty answer gives the not-running caption; otherwise everything after the first comma is
    // the version, kept whole with further commas and empty when there is no comma.
    for (const Case& c : cases) QCOMPARE(CaptionFor(c.answer, ProgramVersion()), c.caption);
    MainWindow window("", Options("Orvanta,2.5"));
    window.UpdateCaption();
    QCOMPARE(window.windowTitle(),
             QString::fromStdString("Version 2.5 | Programmversion " + ProgramVersion()));
    QVERIFY(ProgramVersion() != "0");
    // The caption is read again every 10 seconds.
    const QList<QTimer*> timers = window.findChildren<QTimer*>(Qt::FindDirectChildrenOnly);
    QCOMPARE(timers.size(), qsizetype{1});
    QCOMPARE(timers.first()->interval(), 10000);
    QVERIFY(timers.first()->isActive());
  }

  void StartWithTheLastUsedSource() {
    AddSource("Kat", "Nr;Gruppe\r\n1;Kabel\r\n2;Kabel\r\n3;Rohr\r\n");
    // With the last source set and an empty name passed, start-up opens Kat.
    TCSVRequest(root()).SetLastSource("Kat");
    MainWindow window("", Options());
    QSignalSpy opened(&window, &MainWindow::sourceOpened);
    WaitForStartUp(window);
    QCOMPARE(window.Request().CurrentSource(), std::string("Kat"));
    QCOMPARE(opened.count(), 1);
    QVERIFY(window.SendButton()->isEnabled());
    QVERIFY(window.TreeView()->model()->rowCount() > 0);
    QCOMPARE(window.SourceLabel(), SourceLabelText("Kat"));

    // A click on a category shows its articles.
    TreeNode* kabel = FindCategory(window.Tree(), u"Kabel");
    QVERIFY(kabel);
    QAbstractItemModel* model = window.TreeView()->model();
    window.TreeView()->expandAll();
    // Finding the row through the model lets the click go through the tree view, as a user's
    // would.
    const QModelIndexList hits =
        model->match(model->index(0, 0), Qt::DisplayRole, QStringLiteral("Kabel"), 1,
                     Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(hits.size(), 1);
    const QRect cell = window.TreeView()->visualRect(hits.first());
    QSignalSpy replaced(&window, &MainWindow::datasetReplaced);
    QTest::mouseClick(window.TreeView()->viewport(), Qt::LeftButton, {}, cell.center());
    QTRY_COMPARE(replaced.count(), 1);
    // Kabel holds records 1 and 2.
    QCOMPARE(window.CurrentDataset().RecordCount(), 2);
    QCOMPARE(window.Tree().SelectedNode(), kabel);
    QVERIFY(window.StatusLabel()->text().contains(QStringLiteral("Objekte gefunden")));
    QVERIFY(window.StatusLabel()->text().contains(QStringLiteral("Quelle: <b>Kat")));
    // The busy indicator is hidden again once the view has loaded.
    QVERIFY(!window.BusyIndicator()->isVisible());
  }

  void TheLastStateComesBackWithTheNextStart() {
    AddSource("Kat", "Nr;Gruppe\r\n1;Kabel\r\n2;Kabel\r\n3;Rohr\r\n");
    TCSVRequest(root()).SetLastSource("Kat");
    {
      MainWindow window("", Options());
      WaitForStartUp(window);
      window.Tree().SelectNode(FindCategory(window.Tree(), u"Kabel"));
      // Assigning through the returned reference sets the window's own key, which closing then
      // saves.
      window.SortKey() = {"Nr", kSortDescending, "Gruppe"};
      // No job is pending, so close succeeds and saves the state the next window reads.
      QVERIFY(window.close());
    }
    MainWindow window("", Options());
    QSignalSpy replaced(&window, &MainWindow::datasetReplaced);
    WaitForStartUp(window);
    QCOMPARE(window.Tree().SelectedNode(), FindCategory(window.Tree(), u"Kabel"));
    QCOMPARE(window.SortKey(), (TLastDatasetIndex{"Nr", kSortDescending, "Gruppe"}));
    // The selected category is loaded at once.
    QCOMPARE(replaced.count(), 1);
    QCOMPARE(window.CurrentDataset().RecordCount(), 2);
  }

  void ConstructViewThrowsTheArrangementAway() {
    AddSource("Kat", "Nr;Gruppe\r\n1;Kabel\r\n2;Rohr\r\n");
    MainWindow window("Kat", Options());
    WaitForStartUp(window);
    window.Tree().SelectNode(window.Tree().Tree().First());
    // The rename changes only the tree's arrangement; ConstructView rebuilds the tree from the
    // source, so the first node gets its generated caption back.
    QVERIFY(window.Tree().RenameSelected(u"Meine Kabel"));
    window.ConstructView();
    QCOMPARE(window.Request().CurrentSource(), std::string("Kat"));
    QCOMPARE(window.Tree().Tree().First()->Data.Caption, std::u16string(u"K.."));
    QCOMPARE(window.TreeView()->model()->index(0, 0).data().toString(), QStringLiteral("K.."));
  }

  void StartWithANameOnTheCommandLine() {
    AddSource("A", "Nr;Gruppe\r\n1;Kabel\r\n");
    AddSource("B", "Nr;Gruppe\r\n1;Rohr\r\n2;Rohr\r\n");
    AddSource("C", "Nr;Gruppe\r\n1;Draht\r\n", /*listed=*/false);
    TCSVRequest(root()).SetLastSource("A");
    {
      // A name passed on the command line wins over the stored last source A.
      MainWindow window("B", Options());
      WaitForStartUp(window);
      QCOMPARE(window.Request().CurrentSource(), std::string("B"));
      QVERIFY(FindCategory(window.Tree(), u"Rohr"));
    }
    // B is the last used source now.
    QCOMPARE(ReadModeInteger(kLastSourceKey, -1), 1);
    {
      // Not in the list: opened all the same, but not remembered.
      MainWindow window("C", Options());
      WaitForStartUp(window);
      QCOMPARE(window.Request().CurrentSource(), std::string("C"));
      QVERIFY(FindCategory(window.Tree(), u"Draht"));
      QVERIFY(window.SendButton()->isEnabled());
    }
    // Still 1 after opening the unlisted C, so the stored last source is still B (A is 0, B is 1).
    QCOMPARE(ReadModeInteger(kLastSourceKey, -1), 1);
  }

  void OpenSourceFailure() {
    // Leer is listed and has a folder but no imported data, so filling its categories fails.
    dir_->MakeFolder(root());
    TCSVRequest(root()).AddSource("Leer");
    dir_->MakeFolder(root() + "Leer/");
    MessageBoxCapture boxes;
    MainWindow window("Leer", Options());
    WaitForStartUp(window);
    // Exactly one message box, captured instead of being shown.
    QCOMPARE(boxes.texts().size(), qsizetype{1});
    QCOMPARE(boxes.texts().first(), FromAnsi(CategoriesFailedMessage("Leer")));
    QCOMPARE(boxes.texts().first(),
             QStringLiteral("Kategorien f\u00FCr \"Leer\" k\u00F6nnen nicht gef\u00FCllt "
                            "werden.<b><br>Wiederholen Sie den Import."));
    QVERIFY(!window.SendButton()->isEnabled());
    QVERIFY(!window.BasketButton()->isEnabled());
    QVERIFY(!window.SearchBox()->isEnabled());

    // Another source that opens enables them again.
    AddSource("Gut", "Nr;Gruppe\r\n1;Kabel\r\n");
    QVERIFY(window.OpenSource("Gut"));
    QVERIFY(window.SendButton()->isEnabled());
    QVERIFY(window.BasketButton()->isEnabled());
    QVERIFY(!window.SearchBox()->isEnabled());  // it has no search columns
    // Opening Gut showed no further message box.
    QCOMPARE(boxes.texts().size(), qsizetype{1});
  }

  void LayoutKeysWrittenAndReadBack() {
    dir_->MakeFolder(root());
    {
      MainWindow window("", Options());
      window.resize(700, 400);
      window.move(30, 40);
      // Stored under the prefix cx_sk002, which is also the prefix the window reads when it is
      // constructed.
      SaveMainLayout(&window, "cx_sk002");
    }
    // Monitor 0, with the stored position relative to that monitor's corner.
    QCOMPARE(ReadModeInteger("cx_sk002.MontorNum", -1), 0);
    QCOMPARE(ReadModeInteger("cx_sk002.Width", -1), 700);
    QCOMPARE(ReadModeInteger("cx_sk002.Height", -1), 400);
    QCOMPARE(ReadModeInteger("cx_sk002.Left", -1), 30);
    QCOMPARE(ReadModeInteger("cx_sk002.Top", -1), 40);
    QVERIFY(QString::fromStdString(ReadModeString("cx_sk002.Splitters", ""))
                .startsWith(QStringLiteral("cx_sk002.SplitterX1=")));
    {
      // FormCreate restores them.
      MainWindow window("", Options());
      QCOMPARE(window.size(), QSize(700, 400));
      QCOMPARE(window.pos(), QPoint(30, 40));
    }
    {
      // A stored width below the minimum restores the minimum.
      QWidget plain;
      plain.setMinimumWidth(750);
      plain.resize(800, 300);
      RestoreLayout(&plain, "cx_sk002", kPlaceTopLeft);
      QCOMPARE(plain.width(), 750);
    }
  }

  void FirstStartKeepsTheDesignSizeCentred() {
    dir_->MakeFolder(root());
    MainWindow window("", Options());
    // 807 by 491 is the window's size when no layout is stored.
    QCOMPARE(window.size(), QSize(807, 491));
    const std::vector<Monitor> monitors = CurrentMonitors();
    QVERIFY(!monitors.empty());
    const LayoutRect work = monitors.front().work_area;
    // The expected position comes from the same layout rules: centred in the primary work area,
    // then fitted into it.
    const auto [left, top] = DefaultPosition(kPlaceCentered, work, 807, 491);
    const LayoutRect fitted = FitRect({left, top, 807, 491}, monitors, 0, false);
    QCOMPARE(window.pos(), QPoint(fitted.left, fitted.top));
  }

  void ClosingRefusedWhileAJobRuns() {
    dir_->MakeFolder(root());
    MainWindow window("", Options());
    WaitForStartUp(window);
    std::atomic<bool> release{false};
    auto job = std::make_unique<BlockingJob>(release);
    // An empty OnDone, so finishing the job has no further effect.
    job->OnDone = [](TCustomDataObj&, const std::string&) {};
    // The job runs through the window's queue, so PendingJobs counts it.
    window.Request().RunJob(window.Jobs(), std::move(job), "Block");
    QCOMPARE(window.Jobs().PendingJobs(), 1);
    QSignalSpy closing(&window, &MainWindow::closing);
    // The close is refused while a job is pending, and the window stays visible.
    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
    QCOMPARE(closing.count(), 0);  // nothing is saved for a refused close
    // Once released, Execute returns; when the queue is empty, close succeeds and emits closing
    // exactly once.
    release = true;
    QTRY_COMPARE(window.Jobs().PendingJobs(), 0);
    QVERIFY(window.close());
    QVERIFY(!window.isVisible());
    QCOMPARE(closing.count(), 1);
  }

  void StaleViewsAreDropped() {
    AddSource("Kat", "Nr;Gruppe\r\n1;Kabel\r\n2;Kabel\r\n3;Rohr\r\n");
    MainWindow window("Kat", Options());
    WaitForStartUp(window);
    // Kept to show that the stale result below does not replace the current dataset.
    TVirtualDataSet* before = &window.CurrentDataset();

    // A finished job whose view is no longer the current one.
    TDSSimpleAPI stale;
    // A result that no current view asked for; ViewLoaded under an unknown view name frees it and
    // leaves the current dataset in place.
    stale.ResultSet = std::make_unique<TVirtualDataSet>();
    test::OpenTextDataset(*stale.ResultSet, {"Nr"});
    test::AppendRows(*stale.ResultSet, {{"99"}});
    window.ViewLoaded(stale, "/veraltet.file");
    QVERIFY(!stale.ResultSet);  // the stale result is freed
    QCOMPARE(&window.CurrentDataset(), before);

    // Two category loads in quick succession: only the last one is shown.
    TreeNode* kabel = FindCategory(window.Tree(), u"Kabel");
    TreeNode* rohr = FindCategory(window.Tree(), u"Rohr");
    QVERIFY(kabel && rohr);
    QSignalSpy replaced(&window, &MainWindow::datasetReplaced);
    window.Tree().SelectNode(kabel);
    // Loading Rohr begins a new view before Kabel's has finished, so Kabel's result arrives stale
    // and only one replacement happens.
    window.ShowSelectedCategory();
    window.Tree().SelectNode(rohr);
    window.ShowSelectedCategory();
    QTRY_COMPARE(window.Jobs().PendingJobs(), 0);
    QCOMPARE(replaced.count(), 1);
    QCOMPARE(window.Views().CurrentViewName(), rohr->Data.Query);
    // Rohr has one record.
    QCOMPARE(window.CurrentDataset().RecordCount(), 1);
  }

  void SearchBoxNeedsSearchColumnsAndFoundTextsGoToTheHistory() {
    AddSource("Ohne", "Nr;Gruppe\r\n1;Kabel\r\n");
    AddSource("Mit", "Nr;Gruppe\r\n1;Kabel\r\n");
    // setup.txt names the search columns; only Mit gets one, so Ohne's box stays disabled and
    // prompts for columns to be set at import.
    dir_->WriteFile(root() + "Mit/setup.txt",
                    "CategoryColName=Gruppe\r\nCategoryCol=1\r\nFindCols=Nr\r\n");
    {
      MainWindow window("Ohne", Options());
      WaitForStartUp(window);
      QVERIFY(!window.SearchBox()->isEnabled());
      QCOMPARE(window.SuggestBox()->Prompt(),
               QStringLiteral("Bitte beim Import Spalten festlegen!"));
    }
    MainWindow window("Mit", Options());
    WaitForStartUp(window);
    QVERIFY(window.SearchBox()->isEnabled());
    QCOMPARE(window.SuggestBox()->Prompt(), QStringLiteral("Suchbegriff [F3]"));

    // A search view that found something: its text belongs in the history;
    // one that found nothing, or a category view, does not.
    QSignalSpy found(&window, &MainWindow::searchSucceeded);
    window.SearchBox()->setText(QStringLiteral("kabel"));
    // Builds a result with the given number of rows and passes it to ViewLoaded under the given
    // view name.
    const auto load = [&](const std::string& name, int rows) {
      TDSSimpleAPI job;
      job.ResultSet = std::make_unique<TVirtualDataSet>();
      test::OpenTextDataset(*job.ResultSet, {"Nr"});
      for (int i = 0; i < rows; ++i) test::AppendRows(*job.ResultSet, {{"1"}});
      window.ViewLoaded(job, name);
    };
    // Only a search view with rows emits searchSucceeded: an empty search and a category view do
    // not.
    load(window.Views().BeginSearchView(), 0);
    QCOMPARE(found.count(), 0);
    load(window.Views().BeginCategoryView("/kabel.file"), 2);
    QCOMPARE(found.count(), 0);
    load(window.Views().BeginSearchView(), 2);
    QCOMPARE(found.count(), 1);
    QCOMPARE(found.first().first().toString(), QStringLiteral("kabel"));
  }

  void EnterInTheSearchBoxSearchesAndRemembersTheText() {
    AddSource("Kat",
              "Nr;Gruppe;Text\r\n1;Kabel;NYM-J Kabel\r\n2;Rohr;Kupferrohr\r\n"
              "3;Kabel;Erdkabel\r\n");
    dir_->WriteFile(root() + "Kat/setup.txt",
                    "CategoryColName=Gruppe\r\nCategoryCol=1\r\nFindCols=Text\r\n");
    MainWindow window("Kat", Options());
    WaitForStartUp(window);
    QSignalSpy marks(&window, &MainWindow::highlightWordsChanged);
    // Setting the text updates the highlight words at once, trimmed to the single word.
    window.SearchBox()->setText(QStringLiteral("  kabel "));
    QCOMPARE(marks.count(), 1);
    QCOMPARE(window.HighlightWords(), (StringList{"kabel"}));
    QSignalSpy replaced(&window, &MainWindow::datasetReplaced);
    QTest::keyClick(window.SearchBox(), Qt::Key_Return);
    // Return shows the search info bar before the search result arrives.
    QVERIFY(TInfoBar::Find(window.TopBar()));
    QTRY_COMPARE(replaced.count(), 1);
    // Records 1 and 3 have kabel in Text: "NYM-J Kabel" and "Erdkabel", so the match ignores case.
    QCOMPARE(window.CurrentDataset().RecordCount(), 2);
    QVERIFY(IsSearchViewName(window.Views().CurrentViewName()));
    // The text found something: it is in the source's search history now.
    QVERIFY(window.SuggestBox()->History().Store().Contains("kabel"));
    // The history is also written to a file in the source's Suggest folder.
    QVERIFY(dir_->Exists(root() + "Kat/Suggest/SuggestFind/"
                                  "470CC269-107B-7F49-3AB7-48D641EC53DB.SFH1.TXT"));
    // F5 shows the selected category again.
    window.activateWindow();
    // Window shortcuts such as F5 and F3 need the window to be active, hence the wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.Tree().SelectNode(FindCategory(window.Tree(), u"Kabel"));
    QTest::keyClick(&window, Qt::Key_F5);
    QTRY_COMPARE(replaced.count(), 2);
    QVERIFY(!IsSearchViewName(window.Views().CurrentViewName()));
    // F3 goes into the box with its text taken; the search was cancelled,
    // so coming back runs it again.
    QVERIFY(!window.SearchBox()->hasFocus());
    // F3 focuses the box with its whole, untrimmed text selected and runs the cancelled search
    // again.
    QTest::keyClick(&window, Qt::Key_F3);
    QVERIFY(window.SearchBox()->hasFocus());
    QCOMPARE(window.SearchBox()->selectedText(), QStringLiteral("  kabel "));
    QTRY_COMPARE(replaced.count(), 3);
    QVERIFY(IsSearchViewName(window.Views().CurrentViewName()));
  }

  void InfoBarSlidesInAndIsTakenOnce() {
    AddSource("Kat", "Nr;Gruppe\r\n1;Kabel\r\n");
    MainWindow window("Kat", Options());
    WaitForStartUp(window);
    window.Tree().SelectNode(FindCategory(window.Tree(), u"Kabel"));
    const int height = window.TopBar()->height();
    // Shows the info strip for the search text without running a search.
    window.ShowSearchInfo("kabel");
    TInfoBar* strip = TInfoBar::Find(window.TopBar());
    QVERIFY(strip);
    QVERIFY(!window.NoSearchShown());
    QCOMPARE(strip->text(), QStringLiteral("<A href=\"xx\"></U>Sie suchen nach: <b>kabel</A>"));
    // Ends the slide animation so the final heights can be compared.
    strip->FinishAnimation();
    QVERIFY(window.TopBar()->height() > height);
    // The top bar grows by the strip's height plus 3 pixels.
    QCOMPARE(window.TopBar()->height(), height + strip->height() + 3);
    QSignalSpy replaced(&window, &MainWindow::datasetReplaced);
    // A click on the text is taken once, a second one is not.
    auto* text = strip->findChild<MiniHtmlLabel*>();
    QVERIFY(text);
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(3, text->height() / 2));
    // A second take after the click has no further effect.
    strip->Take();
    QTRY_VERIFY(TInfoBar::Find(window.TopBar()) == nullptr);
    QCOMPARE(window.TopBar()->height(), height);
    QVERIFY(window.NoSearchShown());
    QTRY_COMPARE(window.Jobs().PendingJobs(), 0);
    // The selected category is loaded again, once.
    QCOMPARE(replaced.count(), 1);
  }

  void ForegroundBoxKeepsThePlace() {
    dir_->MakeFolder(root());
    MainWindow window("", Options());
    WaitForStartUp(window);
    const QRect before = window.geometry();
    // In Qt, changing window flags hides the window; the checks show it stays on top, visible and
    // at the same geometry.
    window.ForegroundBox()->setChecked(true);
    QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(window.geometry(), before);
    window.ForegroundBox()->setChecked(false);
    QVERIFY(!(window.windowFlags() & Qt::WindowStaysOnTopHint));
    QVERIFY(window.isVisible());
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
