// The window tells the grid before it frees the grid's dataset: on a
// finished view and when the window goes. The grid lets go without losing
// its column layout.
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

class GridReleaseTest : public QObject {
  Q_OBJECT
 private:
  std::unique_ptr<test::ScratchDir> dir_;
  std::string root() const { return dir_->path() + "root/"; }

 private slots:
  void init() { dir_ = std::make_unique<test::ScratchDir>(); }
  void cleanup() { dir_.reset(); }

  void LetsGoBeforeTheDatasetIsFreed() {
    test::ImportTestSource(*dir_, root(), "Kat", "Nr;Gruppe;Text\r\n1;Kabel;B\r\n2;Kabel;A\r\n");
    TCSVRequest(root()).SetLastSource("Kat");

    MainWindowOptions options;
    options.root = root();
    options.read_host_version = [] { return std::string(); };
    auto window = std::make_unique<MainWindow>("", options);
    ArticleGridView* grid = InstallArticleGrid(*window);
    // Connected after the grid's own handler: the grid has let go by now,
    // and the dataset it showed is still the window's.
    int releases = 0;
    int held = 0;
    MainWindow* raw = window.get();  // window.get() is null while it is reset
    connect(raw, &MainWindow::datasetReleasing, this, [&] {
      ++releases;
      if (grid->DataSet() != nullptr) ++held;
      if (raw->CurrentDataset().FieldCount() == 0) ++held;
    });
    QSignalSpy replaced(window.get(), &MainWindow::datasetReplaced);
    window->show();
    QTRY_VERIFY(window->StartedUp());
    QTRY_COMPARE(window->Jobs().PendingJobs(), 0);
    TreeNode* kabel = window->Tree().Tree().ForEach(
        [](TreeNode& node) { return !(node.Data.Caption == u"Kabel" && !node.Data.IsFolder()); });
    QVERIFY(kabel);
    window->Tree().SelectNode(kabel);

    for (int load = 1; load <= 2; ++load) {
      grid->Header().resizeSection(2, 70 + load);
      window->ShowSelectedCategory();
      QTRY_COMPARE(int(replaced.count()), load);
      QTRY_COMPARE(window->Jobs().PendingJobs(), 0);
      QCOMPARE(releases, load);
      QCOMPARE(grid->DataSet(), &window->CurrentDataset());
      QCOMPARE(grid->GridModel().rowCount(), 2);
      QCOMPARE(grid->Header().count(), 3);
      QCOMPARE(grid->Header().sectionSize(2), 70 + load);
    }

    window.reset();
    QCOMPARE(releases, 3);
    QCOMPARE(held, 0);
  }
};

QTEST_MAIN(GridReleaseTest)
#include "grid_release_test.moc"
