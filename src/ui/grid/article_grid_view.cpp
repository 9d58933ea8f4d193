/*
 * Builds the grid as a QTableView over ArticleGridModel with its own header and delegate, and
 * keeps the view's current index and the dataset's RecNo in step both ways, with syncing_ breaking
 * the loop between them. BuildColumns lays out one column per field for each source, then applies
 * a saved layout. Later header changes are written back through a 500 ms single-shot timer. Title
 * clicks advance the header's indicators, derive a sort key, run sort_hook_ and store the key
 * through sort_key_, which is either the grid's own key or the window's.
 */
#include "ui/grid/article_grid_view.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <algorithm>
#include <optional>

#include "engine/virtual_dataset.h"
#include "platform/file_browser.h"
#include "shell/column_layout.h"
#include "shell/grid_sorting.h"
#include "ui/grid/article_grid_delegate.h"
#include "ui/grid/article_grid_header.h"
#include "ui/grid/article_grid_model.h"

namespace av::ui {

ArticleGridView::ArticleGridView(QWidget* parent)
    : QTableView(parent),
      model_(new ArticleGridModel(this)),
      header_(new ArticleGridHeader(this)),
      delegate_(new ArticleGridDelegate(*this)),
      handler_(std::make_unique<THereRubberHandler>(*this, false)),
      sort_hook_(&SortByOrderText),
      show_file_([](const std::string& file) { platform::ShowInFileBrowser(file); }) {
  setHorizontalHeader(header_);
  // Title clicks sort; they must not select the column.
  disconnect(header_, &QHeaderView::sectionPressed, this, nullptr);
  setModel(model_);
  setItemDelegate(delegate_);
  // Qt's selection is off; multi-row selection goes through handler_.
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(true);
  setWordWrap(false);
  setTabKeyNavigation(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  verticalHeader()->hide();
  // Minimum and default are both set and resizing is fixed, so every row is exactly
  // kDefaultRowHeight high.
  verticalHeader()->setMinimumSectionSize(kDefaultRowHeight);
  verticalHeader()->setDefaultSectionSize(kDefaultRowHeight);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  header_->setMinimumSectionSize(8);
  // The header is 2 pixels taller than a row: 20.
  header_->setFixedHeight(kDefaultRowHeight + 2);
  // Lets mouseMoveEvent receive moves while no button is pressed.
  viewport()->setMouseTracking(true);

  handler_->SetOnChange([this] { emit SelectionChanged(); });
  connect(header_, &ArticleGridHeader::TitleClicked, this, &ArticleGridView::TitleClick);
  // Cursor moves and refreshes both put the current index back on the dataset's record.
  connect(model_, &ArticleGridModel::DataSetCursorMoved, this,
          &ArticleGridView::SyncCurrentToDataSet);
  connect(model_, &ArticleGridModel::Refreshed, this, &ArticleGridView::SyncCurrentToDataSet);
  connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
    // The selected column's field becomes part of the sort key.
    sort_key_->SelectedFieldName = model_->FieldName(index.column());
  });

  // Column changes are saved once the user has finished dragging.
  layout_timer_.setSingleShot(true);
  // Each header change restarts the timer, so a drag saves once, 500 ms after its last step.
  layout_timer_.setInterval(500);
  connect(&layout_timer_, &QTimer::timeout, this, &ArticleGridView::SaveColumnLayout);
  const auto layout_changed = [this] {
    // layout_key_ is empty while BuildColumns rebuilds, so that work schedules no save.
    if (!layout_key_.empty()) layout_timer_.start();
  };
  connect(header_, &QHeaderView::sectionResized, this,
          [this, layout_changed](int logical, int /*old_size*/, int new_size) {
            // A hidden section reports size 0; only positive sizes are kept, so the last shown
            // width survives for SaveColumnLayout.
            if (new_size > 0) shown_widths_[logical] = new_size;
            layout_changed();
          });
  connect(header_, &QHeaderView::sectionMoved, this, layout_changed);
  connect(header_, &ArticleGridHeader::ColumnsChosen, this, layout_changed);

  BuildPopupMenu();
  SetDataShown(true);
}

ArticleGridView::~ArticleGridView() {
  // A pending save would otherwise be lost with the timer. Exceptions are swallowed because a
  // destructor must not throw.
  if (layout_timer_.isActive()) {
    try {
      SaveColumnLayout();
    } catch (const std::exception&) {
      // A layout is not worth a message while the window closes.
    }
  }
  // Detaches the model from the dataset before the grid goes away.
  if (model_->DataSet() != nullptr) model_->SetDataSet(nullptr);
}

// --- data ---------------------------------------------------------------------

void ArticleGridView::SetDataSet(TVirtualDataSet* dataset) {
  model_->SetDataSet(dataset);
}

TVirtualDataSet* ArticleGridView::DataSet() const {
  return model_->DataSet();
}

void ArticleGridView::SetDataShown(bool shown) {
  model_->SetDataShown(shown);
  // In the no-data state both scroll bars are off.
  const Qt::ScrollBarPolicy policy = shown ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
  setVerticalScrollBarPolicy(policy);
  setHorizontalScrollBarPolicy(policy);
  viewport()->update();
}

bool ArticleGridView::DataShown() const {
  return model_->DataShown();
}

void ArticleGridView::SyncCurrentToDataSet() {
  // Stops the re-entry from currentChanged while that method moves the dataset.
  if (syncing_) return;
  const TVirtualDataSet* dataset = DataSet();
  if (dataset == nullptr || !dataset->Active() || model_->rowCount() == 0) return;
  // RecNo 5 is row 4.
  const int row = dataset->RecNo() - 1;
  if (row < 0 || row >= model_->rowCount()) return;
  // Keeps the current column; with none, the column shown first (visual 0) is used.
  int column = currentIndex().isValid() ? currentIndex().column() : header_->logicalIndex(0);
  if (!pending_field_.empty()) {
    // The loop runs to the end, so the last matching column wins. pending_field_ is cleared even
    // when no column matches.
    for (int logical = 0; logical < model_->columnCount(); ++logical) {
      if (model_->FieldName(logical) == pending_field_) column = logical;
    }
    pending_field_.clear();
  }
  if (currentIndex().row() == row && currentIndex().column() == column) return;
  syncing_ = true;
  // logicalIndex gives -1 when the header has no sections; column 0 is used then.
  setCurrentIndex(model_->index(row, column < 0 ? 0 : column));
  syncing_ = false;
}

void ArticleGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (syncing_ || !current.isValid()) return;
  TVirtualDataSet* dataset = DataSet();
  // The dataset moves only when the user's row differs from its RecNo.
  if (dataset == nullptr || !dataset->Active() || dataset->RecNo() == current.row() + 1) return;
  // The dataset's cursor notification then reaches SyncCurrentToDataSet while syncing_ is set and
  // is ignored.
  syncing_ = true;
  dataset->SetRecNo(current.row() + 1);
  syncing_ = false;
}

// --- columns and sorting --------------------------------------------------------

void ArticleGridView::BuildColumns(const GridSource& source) {
  // Saves the outgoing source's layout while layout_key_ and source_ still describe it.
  if (!layout_key_.empty()) {
    try {
      SaveColumnLayout();
    } catch (const std::exception&) {
      // The previous source's layout is lost, its data is not.
    }
  }
  layout_timer_.stop();
  layout_key_.clear();  // no saving while the columns are rebuilt

  // The grid stays in the no-data state, with no rows, until SetDataShown(true) is called.
  SetDataShown(false);
  // Brings the model's column count up to the new dataset's fields.
  model_->Refresh();
  shown_widths_.clear();
  // One column per field in field order, width = grid width div 5.
  const int columns = model_->columnCount();
  // Moves each logical section back to its own visual place, undoing the previous source's order.
  for (int visual = 0; visual < columns; ++visual) {
    const int logical = header_->logicalIndex(visual);
    if (logical != visual) header_->moveSection(header_->visualIndex(visual), visual);
  }
  // Example: a 600-pixel grid gives 120-pixel columns; a 50-pixel grid gives the 20-pixel floor.
  const int column_width = qMax(width() / 5, 20);
  for (int logical = 0; logical < columns; ++logical) {
    header_->setSectionHidden(logical, false);
    header_->resizeSection(logical, column_width);
  }
  // Any hook set through SetSortHook is dropped here.
  sort_hook_ = &SortByOrderText;
  header_->ResetIndicators(columns);

  column_fields_.clear();
  for (int logical = 0; logical < columns; ++logical) {
    column_fields_.push_back(model_->FieldName(logical));
  }
  source_ = source;
  // From here on header changes start the save timer, so applying a saved layout below leads to
  // one save 500 ms later.
  layout_key_ = GridSettingsKey(source.name);
  std::optional<ColumnLayout> saved;
  try {
    saved = LoadColumnLayout(source.folder, layout_key_);
  } catch (const std::exception&) {
    // An unreadable layout gives the built columns.
  }
  if (saved) {
    const std::vector<std::string>& fields = column_fields_;
    const std::vector<ColumnLayoutEntry> arranged = ArrangeColumns(fields, *saved, column_width);
    for (int visual = 0; visual < static_cast<int>(arranged.size()); ++visual) {
      const ColumnLayoutEntry& entry = arranged[static_cast<std::size_t>(visual)];
      const int logical =
          static_cast<int>(std::find(fields.begin(), fields.end(), entry.field) - fields.begin());
      header_->moveSection(header_->visualIndex(logical), visual);
      header_->resizeSection(logical, entry.width);
      header_->setSectionHidden(logical, !entry.visible);
    }
    // rowCount is 0 in the no-data state, so SelectField only stores pending_field_;
    // SyncCurrentToDataSet applies it once rows are shown.
    if (!saved->selected_field.empty()) SelectField(saved->selected_field);
  }
}

void ArticleGridView::SaveColumnLayout() {
  // Stops the timer first, so a direct call also cancels a save that is pending.
  layout_timer_.stop();
  if (layout_key_.empty() || source_.folder.empty()) return;
  ColumnLayout layout;
  for (int visual = 0; visual < header_->count(); ++visual) {
    const int logical = header_->logicalIndex(visual);
    // Sections beyond column_fields_ are not saved.
    if (logical < 0 || logical >= static_cast<int>(column_fields_.size())) continue;
    const std::string& field = column_fields_[static_cast<std::size_t>(logical)];
    const bool hidden = header_->isSectionHidden(logical);
    const auto remembered = shown_widths_.find(logical);
    // A hidden column keeps its last shown width, or the header's default size if it was never
    // shown.
    const int size = !hidden                             ? header_->sectionSize(logical)
                     : remembered != shown_widths_.end() ? remembered->second
                                                         : header_->defaultSectionSize();
    layout.columns.push_back({field, size, !hidden});
  }
  const QModelIndex current = currentIndex();
  // The current column is a logical index, which is also an index into column_fields_.
  if (current.isValid() && current.column() < static_cast<int>(column_fields_.size())) {
    layout.selected_field = column_fields_[static_cast<std::size_t>(current.column())];
  }
  // The av:: qualifier calls the free store function, not this member.
  av::SaveColumnLayout(source_.folder, layout_key_, layout);
}

std::vector<std::string> ArticleGridView::VisibleFields() const {
  std::vector<std::string> fields;
  for (int visual = 0; visual < header_->count(); ++visual) {
    const int logical = header_->logicalIndex(visual);
    // Follows the visual order and skips hidden columns.
    if (!header_->isSectionHidden(logical)) fields.push_back(model_->FieldName(logical));
  }
  return fields;
}

std::string ArticleGridView::SelectedFieldName() const {
  if (!currentIndex().isValid()) return {};
  return model_->FieldName(currentIndex().column());
}

void ArticleGridView::SelectField(std::string_view field) {
  for (int logical = 0; logical < model_->columnCount(); ++logical) {
    if (model_->FieldName(logical) != field) continue;
    // Keeps the current row, or row 0 if there is none.
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    if (model_->rowCount() > 0) {
      setCurrentIndex(model_->index(row, logical));
    } else {
      // No rows yet: the column becomes current with the first row shown.
      pending_field_ = std::string(field);
    }
    return;
  }
}

void ArticleGridView::TitleClick(int logical, bool shift) {
  // Clears the rubber selection before the sort.
  handler_->ClearSelection(true);
  AdvanceTitleIndicators(header_->Indicators(), logical, shift);
  header_->viewport()->update();
  std::vector<std::string> fields;
  for (int i = 0; i < model_->columnCount(); ++i) fields.push_back(model_->FieldName(i));
  const TLastDatasetIndex key =
      TitleClickSortKey(fields, header_->Indicators(), logical, SelectedFieldName());
  TVirtualDataSet* dataset = DataSet();
  // A key with no field or with kSortNone is only stored; no sort runs.
  if (dataset != nullptr && dataset->Active() && !key.FieldName.empty() &&
      key.Direction != kSortNone) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
      sort_hook_(dataset, key.FieldName, OrderTextOf(key.Direction), true);
    } catch (const std::exception& error) {
      // The cursor is restored on both paths. On failure the key is not stored and SortKeyChanged
      // is not emitted.
      QApplication::restoreOverrideCursor();
      ShowError(error);
      return;
    }
    QApplication::restoreOverrideCursor();
  }
  *sort_key_ = key;
  emit SortKeyChanged();
}

void ArticleGridView::ApplySortKey(const TLastDatasetIndex& key) {
  // The key may be the store itself.
  if (&key != sort_key_) *sort_key_ = key;
  TVirtualDataSet* dataset = DataSet();
  if (dataset == nullptr) return;
  if (!key.FieldName.empty()) {
    std::vector<std::string> fields;
    for (int i = 0; i < model_->columnCount(); ++i) fields.push_back(model_->FieldName(i));
    // Indicators are rebuilt when their count no longer matches the columns.
    if (header_->Indicators().size() != fields.size()) header_->ResetIndicators(fields.size());
    ApplySortKeyIndicators(fields, key, header_->Indicators());
    header_->viewport()->update();
    // A sort runs only if the key's field is one of the current columns.
    if (dataset->Active() &&
        std::find(fields.begin(), fields.end(), key.FieldName) != fields.end()) {
      sort_hook_(dataset, key.FieldName, OrderTextOf(key.Direction), true);
    }
  }
  if (!key.SelectedFieldName.empty()) SelectField(key.SelectedFieldName);
}

void ArticleGridView::SortKeyExchange(StringList& values, bool saving) {
  // The av:: qualifier calls the free exchange function with the active key store.
  av::SortKeyExchange(*sort_key_, values, saving);
}

// --- cell drawing -----------------------------------------------------------------

void ArticleGridView::SetHighlightColumns(std::string_view bold_columns,
                                          std::string_view non_zero_columns) {
  // Replaces the rules and repaints the cells with them.
  rules_ = GridCellRules(bold_columns, non_zero_columns);
  viewport()->update();
}

void ArticleGridView::SetHighlightWords(std::vector<std::string> words) {
  highlight_words_ = std::move(words);
  viewport()->update();
}

}  // namespace av::ui
