/*
 * Presents a TVirtualDataSet to Qt as a flat read-only table and registers itself as a view on
 * that dataset, so the dataset calls DataChanged, RecordChanged and CursorMoved here. rows_ and
 * columns_ cache the shape last reported to Qt, and Refresh compares against them to choose
 * between a model reset and a plain dataChanged. Every cell and header read goes through
 * Readable() and bounds checks and yields empty text when they fail. data_shown_ hides the rows
 * but not the columns.
 */
#include "ui/grid/article_grid_model.h"

#include "engine/stored_value_text.h"
#include "engine/virtual_dataset.h"
#include "ui/grid/ansi_qstring.h"

namespace av::ui {

ArticleGridModel::ArticleGridModel(QObject* parent) : QAbstractTableModel(parent) {}

ArticleGridModel::~ArticleGridModel() {
  // Detaching keeps the dataset from calling back into a destroyed model.
  if (dataset_ != nullptr) dataset_->DetachView(*this);
}

void ArticleGridModel::SetDataSet(TVirtualDataSet* dataset) {
  // The same dataset again is neither detached nor reattached; only its current shape and contents
  // are re-read.
  if (dataset == dataset_) {
    Refresh();
    return;
  }
  beginResetModel();
  if (dataset_ != nullptr) dataset_->DetachView(*this);
  dataset_ = dataset;
  if (dataset_ != nullptr) dataset_->AttachView(*this);
  // The cache is filled inside the reset so that it matches what Qt learns at endResetModel;
  // Refresh relies on this.
  rows_ = rowCount();
  columns_ = columnCount();
  endResetModel();
  emit Refreshed();
}

void ArticleGridModel::ReleaseDataSet() {
  if (dataset_ != nullptr) dataset_->DetachView(*this);
  // No reset here, so rows_ and columns_ still hold the old shape until the next SetDataSet.
  dataset_ = nullptr;
}

void ArticleGridModel::SetDataShown(bool shown) {
  if (shown == data_shown_) return;
  beginResetModel();
  data_shown_ = shown;
  rows_ = rowCount();
  columns_ = columnCount();
  endResetModel();
  emit Refreshed();
}

bool ArticleGridModel::Readable() const {
  return dataset_ != nullptr && dataset_->Active();
}

std::string ArticleGridModel::CellText(int row, int field) const {
  if (!Readable() || row < 0 || row >= dataset_->RecordCount() || field < 0 ||
      field >= dataset_->FieldCount()) {
    return {};
  }
  return StoredValueText(*dataset_, row, field);
}

std::string ArticleGridModel::FieldName(int column) const {
  if (!Readable() || column < 0 || column >= dataset_->FieldCount()) return {};
  return dataset_->Fields(column).FieldName();
}

int ArticleGridModel::rowCount(const QModelIndex& parent) const {
  // Only the rows depend on data_shown_; columnCount ignores it, so the header keeps its columns
  // in the no-data state.
  if (parent.isValid() || !data_shown_ || !Readable()) return 0;
  return dataset_->RecordCount();
}

int ArticleGridModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid() || !Readable()) return 0;
  return dataset_->FieldCount();
}

QVariant ArticleGridModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  return AnsiToQString(CellText(index.row(), index.column()));
}

QVariant ArticleGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  // Row numbers are 1-based: section 0 shows 1.
  if (orientation == Qt::Vertical) return section + 1;
  return AnsiToQString(FieldName(section));
}

Qt::ItemFlags ArticleGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void ArticleGridModel::Refresh() {
  const int rows = rowCount();
  const int columns = columnCount();
  // Example: 100 x 5 becoming 120 x 5 resets the model; 100 x 5 staying 100 x 5 emits one
  // dataChanged from (0,0) to (99,4).
  if (rows != rows_ || columns != columns_) {
    beginResetModel();
    rows_ = rows;
    columns_ = columns;
    endResetModel();
  } else if (rows > 0 && columns > 0) {
    emit dataChanged(index(0, 0), index(rows - 1, columns - 1), {Qt::DisplayRole});
  }
  // The titles are re-read in either case, so the field names are repainted even when the shape is
  // unchanged.
  if (columns > 0) emit headerDataChanged(Qt::Horizontal, 0, columns - 1);
  emit Refreshed();
}

void ArticleGridModel::DataChanged() {
  Refresh();
}

void ArticleGridModel::RecordChanged() {
  if (!Readable() || rows_ == 0 || columns_ == 0) return;
  // RecNo is 1-based, so RecNo 1 is row 0. The row is checked against the cached rows_, which is
  // the count the view knows.
  const int row = dataset_->RecNo() - 1;
  if (row >= 0 && row < rows_) emit dataChanged(index(row, 0), index(row, columns_ - 1));
}

void ArticleGridModel::CursorMoved() {
  emit DataSetCursorMoved();
}

}  // namespace av::ui
