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

}  // namespace av::ui
