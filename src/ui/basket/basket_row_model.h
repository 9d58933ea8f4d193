// The basket grid's model: one row per record of the basket's dataset, one
// column. It follows the dataset as a DataSetView. The cells carry the row's
// line (for keyboard navigation, accessibility and tests); the grid's
// delegate has the basket window draw them.
//
// GUI thread only. The dataset is not owned; Abandon() lets go of one that
// is already gone.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <functional>

#include "engine/dataset_view.h"

namespace av {
class TVirtualDataSet;
}

namespace av::ui {

class BasketRowModel : public QAbstractTableModel, private DataSetView {
  Q_OBJECT
 public:
  explicit BasketRowModel(QObject* parent = nullptr);
  ~BasketRowModel() override;

  void SetDataSet(TVirtualDataSet* dataset);
  TVirtualDataSet* DataSet() const { return dataset_; }
  // Forgets the dataset without touching it (its owner has freed it).
  void Abandon();
  // The line of a 0-based row.
  void SetRowText(std::function<QString(int row)> row_text) { row_text_ = std::move(row_text); }
  // While set, cursor moves are not reported (the window moves the cursor
  // itself to draw a row or to follow the grid).
  void SetQuiet(bool quiet) { quiet_ = quiet; }
  bool Quiet() const { return quiet_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 signals:
  // The rows were re-read.
  void refreshed();
  // The dataset's cursor moved (not by the window itself).
  void cursorMoved();

 private:
  void DataChanged() override;
  void RecordChanged() override;
  void CursorMoved() override;
  int Count() const;

  TVirtualDataSet* dataset_ = nullptr;
  std::function<QString(int)> row_text_;
  int rows_ = 0;
  bool quiet_ = false;
};

}  // namespace av::ui
