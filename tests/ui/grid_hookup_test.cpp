/*
 * Drives a full MainWindow over an imported test source with the article grid installed, and
 * checks that the grid follows the window. The source's columns appear at start-up, and each
 * loaded category view's dataset becomes the grid's. A header click sets the window's sort key,
 * which is applied again to the next dataset. F7 hands the selected rows to the request's outgoing
 * dataset. Each test gets a fresh scratch directory from init, and view loads run as jobs, so
 * every check first waits for start-up and for the job queue to drain.
 */
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "engine/virtual_dataset.h"
#include "jobs/api_access.h"
#include "sources/csv_request.h"
#include "support/scratch_dir.h"
#include "support/source_fixtures.h"
#include "tree/tree_handler.h"
#include "ui/grid/article_grid_header.h"
#include "ui/grid/article_grid_hookup.h"
#include "ui/grid/article_grid_model.h"
#include "ui/grid/article_grid_view.h"
#include "ui/main_window.h"

using namespace av;
using namespace av::ui;

class GridHookupTest : public QObject {
  Q_OBJECT
 private:
  // Recreated by init and reset by cleanup, so every test starts from an empty source tree.
  std::unique_ptr<test::ScratchDir> dir_;
  std::string root() const { return dir_->path() + "root/"; }

  // Imports the semicolon-separated CSV text under root() as a source with the given name.
  void AddSource(const std::string& name, const std::string& csv) {
    test::ImportTestSource(*dir_, root(), name, csv);
  }

 private slots:
  void init() { dir_ = std::make_unique<test::ScratchDir>(); }
  void cleanup() { dir_.reset(); }

  // The grid follows the window: columns when the source opens, the rows of
  // each loaded view, the window's sort key; and it survives the window
  // freeing its datasets.
  void FollowsTheWindow() {
    // Three rows in one group, with Text values B, A and C, so an ascending sort on Text visibly
    // reorders them.
    AddSource("Kat", "Nr;Gruppe;Text\r\n1;Kabel;B\r\n2;Kabel;A\r\n3;Kabel;C\r\n");
    // Stored as the last used source, so the window, given an empty name, opens Kat at start-up.
    TCSVRequest(root()).SetLastSource("Kat");
    MainWindowOptions options;
    options.root = root();
    // The host version is read from this empty answer, so no host program is needed.
    options.read_host_version = [] { return std::string(); };
    auto window = std::make_unique<MainWindow>("", options);
    // The returned grid is also the one the window reports through Grid(), which the next check
    // confirms.
    ArticleGridView* grid = InstallArticleGrid(*window);
    QCOMPARE(window->Grid(), grid);
    QSignalSpy replaced(window.get(), &MainWindow::datasetReplaced);
    window->show();
    QTRY_VERIFY(window->StartedUp());
    // Opening the source runs as jobs; waiting until none are pending avoids checking a half-built
    // state.
    QTRY_COMPARE(window->Jobs().PendingJobs(), 0);
    // The source's columns are there before any view.
    QCOMPARE(grid->VisibleFields(), (std::vector<std::string>{"Nr", "Gruppe", "Text"}));
    // The lambda answers false only for the non-folder node captioned Kabel, and that node is the
    // one the test takes as found.
    TreeNode* kabel = window->Tree().Tree().ForEach(
        [](TreeNode& node) { return !(node.Data.Caption == u"Kabel" && !node.Data.IsFolder()); });
    QVERIFY(kabel);
    window->Tree().SelectNode(kabel);
    window->ShowSelectedCategory();
    QTRY_VERIFY(replaced.count() >= 1);
    QTRY_COMPARE(window->Jobs().PendingJobs(), 0);

    // The grid must hold the window's current dataset itself, so it can notice when the window
    // replaces it.
    QCOMPARE(grid->DataSet(), &window->CurrentDataset());
    QVERIFY(grid->DataShown());
    QCOMPARE(grid->GridModel().rowCount(), 3);

    // Column 2 is Text; one plain click sorts ascending (Direction 1), which puts A in row 0.
    grid->TitleClick(2, false);
    QCOMPARE(window->SortKey().FieldName, std::string("Text"));
    QCOMPARE(int(window->SortKey().Direction), 1);
    QCOMPARE(grid->GridModel().CellText(0, 2), std::string("A"));

    // Loading the view again replaces (and frees) the dataset; the sort
    // key is applied to the new one.
    window->ShowSelectedCategory();
    // At least two replacements, so the first dataset has been freed; the grid must now point at
    // the new one.
    QTRY_VERIFY(replaced.count() >= 2);
    QTRY_COMPARE(window->Jobs().PendingJobs(), 0);
    QCOMPARE(grid->DataSet(), &window->CurrentDataset());
    QCOMPARE(grid->GridModel().CellText(0, 2), std::string("A"));
    // The sort key survived the reload: A is still first and the Text header still shows
    // ascending.
    QCOMPARE(grid->Header().IndicatorOf(2), SortIndicator::kAscending);

    window->close();
    window.reset();
    // Closing and destroying the window leaves the source's column layout file on disk.
    QVERIFY(dir_->Exists(root() + "Kat/CSVResponse.Kat.columns"));
  }

  void F7SendsTheSelectedRowsInTheirOrder() {
    // Four rows, so the selection of records 4 and 2 differs from both display order and the
    // current record.
    AddSource("Kat", "Nr;Gruppe\r\n1;Kabel\r\n2;Kabel\r\n3;Kabel\r\n4;Kabel\r\n");
    MainWindowOptions options;
    options.root = root();
    options.read_host_version = [] { return std::string(); };
    MainWindow window("Kat", options);
    ArticleGridView* grid = InstallArticleGrid(window);
    window.show();
    QTRY_VERIFY(window.StartedUp());
    window.Tree().SelectNode(window.Tree().Tree().ForEach(
        [](TreeNode& node) { return !(node.Data.Caption == u"Kabel" && !node.Data.IsFolder()); }));
    window.ShowSelectedCategory();
    QTRY_COMPARE(grid->GridModel().rowCount(), 4);
    QTRY_COMPARE(window.Jobs().PendingJobs(), 0);
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Collected for the basket: rows 4 and 2 as selected; the grid stays on
    // its record.
    window.SetBasketMode(true);
    // Row index 2 is record 3, which must still be current after F7.
    grid->setCurrentIndex(grid->GridModel().index(2, 0));
    // The selection holds record numbers counted from 1, kept in the order they are added: 4, then
    // 2.
    grid->SelectionHandler().Selection().Add(4);
    grid->SelectionHandler().Selection().Add(2);
    // In basket mode, F7 collects the selected records into the outgoing dataset in selection
    // order, not record order.
    QTest::keyClick(&window, Qt::Key_F7);
    TVirtualDataSet& outgoing = window.Request().OutgoingRows();
    QCOMPARE(outgoing.RecordCount(), 2);
    outgoing.First();
    QCOMPARE(outgoing.Fields(0).AsString(), std::string("4"));
    outgoing.Next();
    QCOMPARE(outgoing.Fields(0).AsString(), std::string("2"));
    // RecNo 3 shows that the grid is back on the record it was on before collecting records 4 and
    // 2.
    QCOMPARE(window.CurrentDataset().RecNo(), 3);

    // Without the basket the rows are sent (to no host here) and dropped.
    window.SetBasketMode(false);
    grid->SelectionHandler().ClearSelection(true);
    QTest::keyClick(&window, Qt::Key_F7);
    // No host runs here, so afterwards the outgoing dataset is either inactive or empty.
    QVERIFY(!outgoing.Active() || outgoing.RecordCount() == 0);
  }
};

QTEST_MAIN(GridHookupTest)
#include "grid_hookup_test.moc"
