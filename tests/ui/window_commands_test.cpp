/*
 * Tests the window commands installed on the main window: basket mode, changing the data source
 * and what the search box learns after an import. Each test imports CSV sources into a scratch
 * root, builds a Viewer (a main window with the article grid and commands installed), waits until
 * start-up is done and no jobs are pending, then drives buttons and command calls.
 * SetSourceListForTests swaps the source chooser for a lambda that sets the chosen name and
 * returns a code, which decides between cancel, switch and import.
 */
#include "ui/window_commands.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "engine/virtual_dataset.h"
#include "jobs/api_access.h"
#include "search/search_history.h"
#include "sources/csv_request.h"
#include "support/scratch_dir.h"
#include "support/source_fixtures.h"
#include "tree/tree_handler.h"
#include "ui/basket/basket_window.h"
#include "ui/grid/article_grid_hookup.h"
#include "ui/grid/article_grid_view.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/search/suggest_combo_box.h"
#include "ui/window_commands_impl.h"

using namespace av;
using namespace av::ui;

class WindowCommandsTest : public QObject {
  Q_OBJECT
 private:
  std::unique_ptr<test::ScratchDir> dir_;
  // The root of the sources, a folder under the scratch directory.
  std::string root() const { return dir_->path() + "root/"; }

  // Imports a source whose second column, "Gruppe", gives the categories and whose "Text" column
  // is searched.
  void AddSource(const std::string& name, const std::string& csv) {
    test::ImportTestSource(*dir_, root(), name, csv,
                           "CategoryColName=Gruppe\r\nCategoryCol=1\r\nFindCols=Text\r\n");
  }

  // Installs the grid before the commands, then keeps the commands' pointer so tests can call them
  // directly.
  struct Viewer {
    explicit Viewer(const std::string& root, const std::string& source)
        : window(source, Options(root)) {
      grid = InstallArticleGrid(window);
      InstallWindowCommands(window);
      commands = CommandsOf(window);
    }
    static MainWindowOptions Options(const std::string& root) {
      MainWindowOptions options;
      options.root = root;
      // The host version is read as an empty string.
      options.read_host_version = [] { return std::string(); };
      return options;
    }
    MainWindow window;
    ArticleGridView* grid = nullptr;
    WindowCommands* commands = nullptr;
  };

  static void WaitForStartUp(MainWindow& window) {
    window.show();
    QTRY_VERIFY(window.StartedUp());
    // Both the start-up and every background job must have finished before a test touches the
    // window.
    QTRY_COMPARE(window.Jobs().PendingJobs(), 0);
  }

  static void CollectARow(Viewer& viewer) {
    // Picks the node ForEach returns for the IsFolder predicate, shows its category and waits for
    // that load before Send takes the current row.
    TreeNode* node =
        viewer.window.Tree().Tree().ForEach([](TreeNode& n) { return n.Data.IsFolder(); });
    viewer.window.Tree().SelectNode(node);
    viewer.window.ShowSelectedCategory();
    QTRY_COMPARE(viewer.window.Jobs().PendingJobs(), 0);
    viewer.window.SendButton()->click();
  }

 private slots:
  void init() { dir_ = std::make_unique<test::ScratchDir>(); }
  void cleanup() { dir_.reset(); }

  void TheBasketCollectsUntilItCloses() {
    AddSource("A", "Nr;Gruppe;Text\r\n1;Kabel;NYM\r\n2;Rohr;Kupfer\r\n");
    Viewer viewer(root(), "A");
    WaitForStartUp(viewer.window);
    QVERIFY(viewer.commands);

    viewer.window.BasketButton()->click();
    QVERIFY(viewer.window.BasketMode());
    QVERIFY(BasketWindow());
    QVERIFY(!viewer.window.BasketButton()->isEnabled());
    QCOMPARE(viewer.window.SendButton()->text(),
             QString::fromUtf8("Zum Korb hinzuf\xC3\xBCgen [F7]"));
    CollectARow(viewer);
    TVirtualDataSet& rows = viewer.window.Request().OutgoingRows();
    QCOMPARE(rows.RecordCount(), 1);
    // Sending the basket keeps its rows (no host answers here).
    viewer.commands->SendBasket(rows);
    QCOMPARE(rows.RecordCount(), 1);

    viewer.commands->BasketClosed();
    QVERIFY(!viewer.window.BasketMode());
    QVERIFY(!BasketWindow());
    QVERIFY(viewer.window.BasketButton()->isEnabled());
    QCOMPARE(viewer.window.BasketButton()->text(), QStringLiteral("Start Korb"));
    QCOMPARE(viewer.window.SendButton()->text(), QStringLiteral("Zeile nach Orvanta senden  [F7]"));
    // Closing the basket ends the mode, restores both button texts and empties the collected rows.
    QCOMPARE(rows.RecordCount(), 0);
  }

  void ChoosingASourceEndsTheBasket() {
    AddSource("A", "Nr;Gruppe;Text\r\n1;Kabel;NYM\r\n");
    AddSource("B", "Nr;Gruppe;Text\r\n1;Rohr;Kupfer\r\n");
    MessageBoxCapture boxes;
    Viewer viewer(root(), "A");
    WaitForStartUp(viewer.window);
    viewer.window.BasketButton()->click();
    CollectARow(viewer);

    // Cancelled: the source stays, the basket is gone all the same.
    viewer.commands->SetSourceListForTests([](std::string& name) {
      name = "B";
      // Code 2 leaves source A selected but still ends the basket and drops its row.
      return 2;
    });
    viewer.window.SourceButton()->click();
    QCOMPARE(viewer.window.Request().CurrentSource(), std::string("A"));
    QVERIFY(!viewer.window.BasketMode());
    QCOMPARE(viewer.window.Request().OutgoingRows().RecordCount(), 0);

    viewer.commands->SetSourceListForTests([](std::string& name) {
      name = "B";
      // Code 1 switches to B, and neither choice shows a message box.
      return 1;
    });
    viewer.window.SourceButton()->click();
    QCOMPARE(viewer.window.Request().CurrentSource(), std::string("B"));
    QCOMPARE(boxes.texts(), QStringList());
  }

  void AfterAnImportTheSearchBoxLearnsTheWords() {
    AddSource("A", "Nr;Gruppe;Text\r\n1;Kabel;NYM Erdkabel\r\n2;Rohr;Kupferrohr\r\n");
    Viewer viewer(root(), "A");
    WaitForStartUp(viewer.window);
    viewer.commands->SetSourceListForTests([](std::string& name) {
      name = "A";
      // Code 6 on the current source imports it again; the window stays dimmed until the import
      // job finishes.
      return 6;
    });
    viewer.window.SourceButton()->click();
    QVERIFY(viewer.window.Dimmed());
    QTRY_COMPARE(viewer.window.Jobs().PendingJobs(), 0);
    QVERIFY(!viewer.window.Dimmed());
    const WordStore& store = viewer.window.SuggestBox()->History().Store();
    QVERIFY(store.Contains("NYM"));
    QVERIFY(store.Contains("Erdkabel"));
    QVERIFY(store.Contains("Kupferrohr"));
    // Only the words of the searched "Text" column are learned: "NYM", "Erdkabel" and
    // "Kupferrohr", three in all, not the category values "Kabel" and "Rohr".
    QCOMPARE(store.Size(), std::size_t{3});
  }
};

QTEST_MAIN(WindowCommandsTest)
#include "window_commands_test.moc"
