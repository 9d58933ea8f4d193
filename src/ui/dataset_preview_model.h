// A plain read-only table model over the grid's current dataset: every field
// as a column, every record as a row, its text as stored. The window's grid
// area starts with it; the article grid replaces it.
//
// GUI thread only; the dataset must outlive the model or be replaced through
// SetDataset before it goes.
#pragma once

#include <QAbstractTableModel>

namespace av {
class TVirtualDataSet;
}

namespace av::ui {

class DatasetPreviewModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit DatasetPreviewModel(QObject* parent = nullptr);

  // Null: no data.
  void SetDataset(TVirtualDataSet* dataset);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  TVirtualDataSet* dataset_ = nullptr;
};

}  // namespace av::ui
