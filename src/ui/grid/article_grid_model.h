// The table model of the article grid: one column per field of the current
// TVirtualDataSet, one row per record, each cell read straight from the
// record store by position (StoredValueText), so a million rows cost no more
// than a hundred. The model follows the dataset as a DataSetView: a data
// change refreshes what is shown; while the shape (rows and columns) stays
// the same that is done without a model reset, so the view keeps its place.
//
// Main thread only. The dataset is not owned and must outlive its use here
// (SetDataSet(nullptr) before it is freed).
#pragma once

#include <QAbstractTableModel>
#include <string>

#include "engine/dataset_view.h"

namespace av {
class TVirtualDataSet;
}

namespace av::ui {

class ArticleGridModel : public QAbstractTableModel, private DataSetView {
  Q_OBJECT
 public:
  explicit ArticleGridModel(QObject* parent = nullptr);
  ~ArticleGridModel() override;

  void SetDataSet(TVirtualDataSet* dataset);
  TVirtualDataSet* DataSet() const { return dataset_; }
  // Lets go of the dataset its owner is about to free, without a model
  // reset: the next SetDataSet follows at once and resets, and a reset to no
  // columns in between would cost the header its column layout.
  void ReleaseDataSet();
  // In the no-data state the model shows no rows (the grid paints its empty
  // message instead).
  void SetDataShown(bool shown);
  bool DataShown() const { return data_shown_; }

  // The cell text (Windows-1252) of a 0-based row and field.
  std::string CellText(int row, int field) const;
  // The field name of a column (column = field index).
  std::string FieldName(int column) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Re-reads the shape and tells the view that every cell may have changed.
  void Refresh();

 signals:
  // The dataset's cursor moved.
  void DataSetCursorMoved();
  // The rows were refreshed; the view puts its current row back on the
  // dataset's cursor.
  void Refreshed();

 private:
  void DataChanged() override;
  void RecordChanged() override;
  void CursorMoved() override;
  bool Readable() const;

  TVirtualDataSet* dataset_ = nullptr;
  bool data_shown_ = true;
  int rows_ = 0;
  int columns_ = 0;
};

}  // namespace av::ui
