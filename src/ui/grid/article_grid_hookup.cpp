#include "ui/grid/article_grid_hookup.h"

#include <exception>

#include "sources/csv_request.h"
#include "ui/grid/article_grid_model.h"
#include "ui/grid/article_grid_view.h"
#include "ui/main_window.h"

namespace av::ui {

ArticleGridView* InstallArticleGrid(MainWindow& window) {
  auto* grid = new ArticleGridView(&window);
  grid->setObjectName(QStringLiteral("I_DBGrid1"));
  grid->SetDataSet(&window.CurrentDataset());
  grid->SetSortKeyStore(&window.SortKey());
  window.SetGridWidget(grid);

  QObject::connect(&window, &MainWindow::sourceOpened, grid, [&window, grid] {
    TCSVRequest& request = window.Request();
    grid->SetDataSet(&window.CurrentDataset());
    grid->SetHighlightColumns(window.HighlightColumns().first, window.HighlightColumns().second);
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
