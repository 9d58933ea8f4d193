// Puts the article grid into the main window and wires it to the window's
// controller: the grid follows the window's current dataset, builds its
// columns when a source opens, applies and updates the window's sort key,
// clears its row selection and switches its data state when the window asks.
//
// GUI thread only.
#pragma once

namespace av::ui {

class ArticleGridView;
class MainWindow;

// The grid is owned by the window from then on.
ArticleGridView* InstallArticleGrid(MainWindow& window);

// The send button and F7: the grid's selected rows in selection order (the
// current row without a selection) go to the request's outgoing rows, and
// are sent to the host at once unless the basket collects them. Nothing
// happens for an empty grid.
void SendRows(MainWindow& window, ArticleGridView& grid);

}  // namespace av::ui
