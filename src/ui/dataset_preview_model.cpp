/*
 * Shows a TVirtualDataSet as a flat Qt table with one row per record and one column per field.
 * Each cell is read by moving the dataset's cursor to its record. SetDataset swaps the dataset
 * inside a model reset, so attached views drop their row and column counts.
 */
#include "ui/dataset_preview_model.h"

#include "engine/field.h"
#include "engine/virtual_dataset.h"
#include "ui/text_convert.h"

namespace av::ui {

DatasetPreviewModel::DatasetPreviewModel(QObject* parent) : QAbstractTableModel(parent) {}

void DatasetPreviewModel::SetDataset(TVirtualDataSet* dataset) {
  beginResetModel();
  dataset_ = dataset;
  endResetModel();
}

int DatasetPreviewModel::rowCount(const QModelIndex& parent) const {
  // A missing or inactive dataset reports no rows, so views ask for no cells.
  if (parent.isValid() || !dataset_ || !dataset_->Active()) return 0;
  return dataset_->RecordCount();
}

int DatasetPreviewModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid() || !dataset_ || !dataset_->Active()) return 0;
  return dataset_->FieldCount();
}

QVariant DatasetPreviewModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || !dataset_) return {};
  // RecNo starts at 1 and model rows start at 0, so row 4 reads record 5. The cursor moves only
  // when it sits elsewhere, so the cells of one row cost a single move.
  if (dataset_->RecNo() != index.row() + 1) dataset_->SetRecNo(index.row() + 1);
  return FromAnsi(dataset_->Fields(index.column()).AsString());
}

QVariant DatasetPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || !dataset_ || !dataset_->Active()) return {};
  // Row titles count from 1 and match the record numbers.
  if (orientation == Qt::Vertical) return section + 1;
  if (section < 0 || section >= dataset_->FieldCount()) return {};
  return FromAnsi(dataset_->FieldDefs()[static_cast<std::size_t>(section)].name);
}

}  // namespace av::ui
