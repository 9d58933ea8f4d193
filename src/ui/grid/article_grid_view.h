// The article grid, the right pane of the main window: a read-only table
// over the current TVirtualDataSet with uniform 18-pixel rows, title-click
// sorting with the remembered sort key, cell emphasis and links, the
// multi-row selection (TRubberHandler, driven from the view's mouse and key
// events), the context menu with its row actions, the empty-grid message
// and the per-source column layout.
//
// The main window owns the dataset and hands it over with SetDataSet; it
// builds the columns when a source opens (BuildColumns), restores the sort
// (ApplySortKey), passes SortKeyExchange to the tree's last state, and
// switches the data state while views load (SetDataShown).
//
// Main thread only.
#pragma once

#include <QTableView>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_routines.h"
#include "shell/grid_cell_rules.h"
#include "shell/rubber_handler.h"
#include "tree/sort_key_exchange.h"

class QMenu;

namespace av {
class TVirtualDataSet;
}

namespace av::ui {

class ArticleGridDelegate;
class ArticleGridHeader;
class ArticleGridModel;

// The open source as the grid needs it.
struct GridSource {
  std::string root;    // the data root, with trailing "/"
  std::string name;    // the source's name
  std::string folder;  // its folder, with trailing "/"
};

class ArticleGridView : public QTableView, public TRubberGrid {
  Q_OBJECT
 public:
  static constexpr int kDefaultRowHeight = 18;

  // The grid's sort hook: sorts a dataset by a field with an order text.
  using SortHook = std::function<bool(TVirtualDataSet* dataset, std::string_view field,
                                      std::string_view order_text, bool keep_position)>;

  explicit ArticleGridView(QWidget* parent = nullptr);
  ~ArticleGridView() override;

  // --- data ---
  void SetDataSet(TVirtualDataSet* dataset);
  TVirtualDataSet* DataSet() const override;
  // The data/no-data switch: without data the scroll bars are hidden and
  // "Keine Daten hier" is painted.
  void SetDataShown(bool shown);
  bool DataShown() const;
  ArticleGridModel& GridModel() const { return *model_; }

  // --- columns and sorting ---
  void BuildColumns(const GridSource& source);
  void ApplySortKey(const TLastDatasetIndex& key);
  // The window's sort key, which title and cell clicks keep up to date. The
  // grid keeps its own until SetSortKeyStore points it at the window's.
  const TLastDatasetIndex& SortKey() const { return *sort_key_; }
  void SetSortKeyStore(TLastDatasetIndex* key) {
    sort_key_ = key != nullptr ? key : &own_sort_key_;
  }
  // For the tree's SaveLastState and RestoreLastState.
  void SortKeyExchange(StringList& values, bool saving);
  void SetSortHook(SortHook hook) { sort_hook_ = std::move(hook); }
  // A click on the title of column `logical`: indicators, sort, sort key.
  void TitleClick(int logical, bool shift);
  ArticleGridHeader& Header() const { return *header_; }
  // Field names of the visible columns in the order shown.
  std::vector<std::string> VisibleFields() const;
  // The field of the selected (current) column, or empty.
  std::string SelectedFieldName() const;
  void SelectField(std::string_view field);
  void SaveColumnLayout();

  // --- cell drawing ---
  void SetHighlightColumns(std::string_view bold_columns, std::string_view non_zero_columns);
  void SetHighlightWords(std::vector<std::string> words);
  const GridCellRules& CellRules() const { return rules_; }
  // The hint of the cell at a viewport point (markup): its whole text where
  // the cell cuts it off; empty for other cells and links.
  QString CellHint(const QPoint& viewport_pos) const;
  const std::vector<std::string>& HighlightWords() const { return highlight_words_; }

  // --- selection ---
  TRubberHandler& SelectionHandler() const { return *handler_; }

  // --- row actions ---
  void OpenLink();
  void CopyCellText();   // "Kopieren"
  void CopyRows();       // "Zeile(n) kopieren"
  void SaveAllAsCsv();   // "<b>Alles</b> als CSV speichern"
  void SaveViewAsCsv();  // "<b>Aktuelle Ansicht</b> als CSV speichern"
  QMenu& PopupMenu() const { return *popup_; }
  // Replaces the file dialog (tests) and the file browser.
  void SetFileNameAsker(std::function<QString()> ask) { ask_file_name_ = std::move(ask); }
  void SetFileShower(std::function<void(const std::string&)> show) { show_file_ = std::move(show); }

  // --- TRubberGrid ---
  bool ShowsTitles() const override;
  int DefaultRowHeight() const override { return kDefaultRowHeight; }
  bool HasCurrentColumn() const override;
  int RowAt(GridPoint point) const override;
  int VisibleRowCount() const override;
  int RecordOfVisibleRow(int row) const override;
  GridRect RowExtent(int row) const override;
  void MakeVisibleRowCurrent(int row) override;
  void Repaint() override;
  int DragThreshold() const override;

 signals:
  void SortKeyChanged();
  void SelectionChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  int HeaderHeight() const;
  int TopRow() const;
  GridPoint ToGrid(const QPoint& viewport_pos) const;
  bool IsLinkCell(const QPoint& viewport_pos) const;
  void SyncCurrentToDataSet();
  void ExportCsv(bool all_records);
  void ShowError(const std::exception& error);
  void BuildPopupMenu();

  ArticleGridModel* model_;
  ArticleGridHeader* header_;
  ArticleGridDelegate* delegate_;
  std::unique_ptr<TRubberHandler> handler_;
  QMenu* popup_ = nullptr;
  QTimer layout_timer_;

  TLastDatasetIndex own_sort_key_;
  TLastDatasetIndex* sort_key_ = &own_sort_key_;
  SortHook sort_hook_;
  GridCellRules rules_;
  std::vector<std::string> highlight_words_;
  GridSource source_;
  std::string layout_key_;  // empty: no layout store yet
  // The field of each column (by logical index) as BuildColumns made them:
  // the layout is saved from these, so saving needs no dataset.
  std::vector<std::string> column_fields_;
  std::function<QString()> ask_file_name_;
  std::function<void(const std::string&)> show_file_;
  // The last width each column (by logical index) was shown with: a hidden
  // section has none, but its layout keeps it.
  std::map<int, int> shown_widths_;
  // The column to select once rows are shown.
  std::string pending_field_;
  bool syncing_ = false;
};

}  // namespace av::ui
