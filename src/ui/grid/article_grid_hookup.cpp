/*
 * Creates the article grid inside the main window and keeps it in step with the window. Each
 * window signal is connected to a small lambda on the grid. It also sends the selected rows to the
 * window's request. The lambdas capture the window by reference and the grid by pointer, with the
 * grid as context object, so the connections end with the grid. ViewsDisabled brackets the cursor
 * walk in SendRows so the grid does not follow each record.
 */
#include "ui/grid/article_grid_hookup.h"

#include <QApplication>
#include <algorithm>
#include <cstdint>
#include <exception>
#include <vector>

#include "engine/virtual_dataset.h"
#include "sources/csv_request.h"
#include "ui/grid/article_grid_model.h"
#include "ui/grid/article_grid_view.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/text_convert.h"

namespace av::ui {

namespace {

// Lets the views follow the dataset again however the scope ends.
class ViewsDisabled {
 public:
  explicit ViewsDisabled(TVirtualDataSet& dataset) : dataset_(dataset) { dataset_.DisableViews(); }
  ~ViewsDisabled() { dataset_.EnableViews(); }
  ViewsDisabled(const ViewsDisabled&) = delete;
  ViewsDisabled& operator=(const ViewsDisabled&) = delete;

 private:
  TVirtualDataSet& dataset_;
};

}  // namespace

void SendRows(MainWindow& window, ArticleGridView& grid) {
  TVirtualDataSet& dataset = window.CurrentDataset();
  // An empty or closed dataset sends nothing and does not beep.
  if (!dataset.Active() || dataset.RecordCount() == 0) return;
  QApplication::beep();
  TCSVRequest& request = window.Request();
  try {
    const std::vector<std::int32_t>& selected = grid.SelectionHandler().Selection().Items();
    if (selected.empty()) {
      // Without a selection, only the record under the cursor is added.
      request.AddRow(dataset);
    } else {
      // Every selected row in the order it was selected; the grid stays on
      // its record.
      ViewsDisabled quiet(dataset);
      // The record is restored on success and, before the rethrow, on failure. quiet is destroyed
      // after that, so the move back happens while views are still disabled.
      const int current = dataset.RecNo();
      try {
        // Record numbers are used as the selection lists them; a number listed twice is added
        // twice.
        for (const std::int32_t rec_no : selected) {
          dataset.SetRecNo(rec_no);
          request.AddRow(dataset);
        }
      } catch (...) {
        dataset.SetRecNo(current);
        throw;
      }
      dataset.SetRecNo(current);
    }
    // In basket mode the rows stay for the basket.
    if (!window.BasketMode()) request.SendCollected(true);
  } catch (const std::exception& error) {
    ShowMessage(&window, FromAnsi(error.what()));
  }
}

ArticleGridView* InstallArticleGrid(MainWindow& window) {
  auto* grid = new ArticleGridView(&window);
  grid->setObjectName(QStringLiteral("I_DBGrid1"));
  // The grid is bound to the dataset and the sort-key store before it becomes the window's grid
  // widget.
  grid->SetDataSet(&window.CurrentDataset());
  grid->SetSortKeyStore(&window.SortKey());
  window.SetGridWidget(grid);

  QObject::connect(&window, &MainWindow::sourceOpened, grid, [&window, grid] {
    TCSVRequest& request = window.Request();
    grid->SetDataSet(&window.CurrentDataset());
    grid->SetHighlightColumns(window.HighlightColumns().first, window.HighlightColumns().second);
    // Columns are rebuilt from the request's root, current source and source folder, after the
    // grid has rebound to the new dataset.
    grid->BuildColumns({request.Root(), request.CurrentSource(), request.SourceFolder()});
  });
  QObject::connect(&window, &MainWindow::datasetReleasing, grid,
                   [grid] { grid->GridModel().ReleaseDataSet(); });
  QObject::connect(&window, &MainWindow::datasetReplaced, grid,
                   [&window, grid](TVirtualDataSet* dataset) {
                     grid->SetDataSet(dataset);
                     grid->SetHighlightWords(window.HighlightWords());
                     grid->SetDataShown(true);
                   });
  QObject::connect(&window, &MainWindow::gridNoData, grid, [grid] { grid->SetDataShown(false); });
  QObject::connect(&window, &MainWindow::highlightWordsChanged, grid,
                   [&window, grid] { grid->SetHighlightWords(window.HighlightWords()); });
  QObject::connect(&window, &MainWindow::gridStepRequested, grid, [grid](int delta) {
    const int rows = grid->GridModel().rowCount();
    if (rows == 0) return;
    const QModelIndex current = grid->currentIndex();
    // The step is clamped to the existing rows. With 10 rows, current row 8 and delta 5, the grid
    // goes to row 9. Without a current cell it steps from row 0 in column 0.
    const int row = std::clamp((current.isValid() ? current.row() : 0) + delta, 0, rows - 1);
    grid->setCurrentIndex(grid->GridModel().index(row, current.isValid() ? current.column() : 0));
  });
  QObject::connect(&window, &MainWindow::sendRequested, grid,
                   [&window, grid] { SendRows(window, *grid); });
  QObject::connect(&window, &MainWindow::clearSelectionRequested, grid,
                   [grid] { grid->SelectionHandler().ClearSelection(true); });
  QObject::connect(&window, &MainWindow::applySortKeyRequested, grid,
                   [&window, grid] { grid->ApplySortKey(window.SortKey()); });
  // The column layout is saved when the window closes, with the sort key.
  QObject::connect(&window, &MainWindow::closing, grid, [grid] {
    try {
      grid->SaveColumnLayout();
    } catch (const std::exception&) {
      // A lost layout is not worth holding the window open for.
    }
  });
  return grid;
}

}  // namespace av::ui
