/*
 * Mirrors a TVirtualDataSet as a one-column table. SetDataSet attaches the model as a view, and
 * the dataset's DataChanged, RecordChanged and CursorMoved calls become a model reset, a one-cell
 * dataChanged or the cursorMoved signal. The row count is cached in rows_ and re-read only on a
 * reset.
 */
#include "ui/basket/basket_row_model.h"

#include "engine/virtual_dataset.h"

namespace av::ui {

BasketRowModel::BasketRowModel(QObject* parent) : QAbstractTableModel(parent) {}

BasketRowModel::~BasketRowModel() {
  // Detaching stops the dataset from calling into a freed model; after Abandon, dataset_ is null
  // and nothing is touched.
  if (dataset_ != nullptr) dataset_->DetachView(*this);
}

void BasketRowModel::SetDataSet(TVirtualDataSet* dataset) {
  beginResetModel();
  if (dataset_ != nullptr) dataset_->DetachView(*this);
  dataset_ = dataset;
  if (dataset_ != nullptr) dataset_->AttachView(*this);
  rows_ = Count();
  endResetModel();
  emit refreshed();
}

void BasketRowModel::Abandon() {
  beginResetModel();
  // Unlike SetDataSet, there is no DetachView and no refreshed signal, because the dataset is
  // already freed.
  dataset_ = nullptr;
  rows_ = 0;
  endResetModel();
}

int BasketRowModel::Count() const {
  // A missing or inactive dataset counts as 0 rows, so the grid shows empty.
  return dataset_ != nullptr && dataset_->Active() ? dataset_->RecordCount() : 0;
}

int BasketRowModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int BasketRowModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 1;
}

QVariant BasketRowModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_ || !row_text_) return {};
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return row_text_(index.row());
  return {};
}

Qt::ItemFlags BasketRowModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Read-only, and nothing to drag.
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void BasketRowModel::DataChanged() {
  beginResetModel();
  rows_ = Count();
  endResetModel();
  emit refreshed();
}

void BasketRowModel::RecordChanged() {
  if (rows_ == 0 || dataset_ == nullptr) return;
  // RecNo is 1-based: record 3 is row 2, and a RecNo of 0 gives -1, which is skipped.
  const int row = dataset_->RecNo() - 1;
  if (row >= 0 && row < rows_) emit dataChanged(index(row, 0), index(row, 0));
}

void BasketRowModel::CursorMoved() {
  if (!quiet_) emit cursorMoved();
}

}  // namespace av::ui
