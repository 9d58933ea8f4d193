// Multi-row selection over the article grid: a translucent rubber band
// dragged over rows, Ctrl-click on single rows, Shift with the arrow keys,
// Ctrl+A and Escape. The grid raises the twelve operations of
// TAbstractRubberHandler from its own events; TRubberHandler implements them
// over a TRubberGrid and keeps the selected record numbers in a
// TBookMarkList. The main window uses THereRubberHandler, which changes
// nothing.
//
// Main thread only.
#pragma once

#include <functional>

#include "shell/bookmark_list.h"
#include "shell/rubber_grid.h"

namespace av {

class TVirtualDataSet;

class TAbstractRubberHandler {
 public:
  // Called with the dataset positioned on the record looked for.
  using WalkCallback = std::function<void(TVirtualDataSet& dataset)>;

  virtual ~TAbstractRubberHandler() = default;

  virtual void FocusChanged(TRubberGrid& grid) = 0;
  virtual void MouseMove(TRubberGrid& grid, ShiftState shift, int y, int x) = 0;
  virtual void MouseUp(TRubberGrid& grid, GridMouseButton button, int y, int x,
                       ShiftState shift) = 0;
  virtual void MouseDown(TRubberGrid& grid, GridMouseButton button, int y, int x,
                         ShiftState shift) = 0;
  virtual void KeyDown(TRubberGrid& grid, int key, ShiftState shift) = 0;
  // May change the colours before the grid draws a cell of record `record`.
  // column: the column's own colours; selected_cell: the cell is drawn as the
  // grid's selected (current) cell.
  virtual void CellColors(TRubberGrid& grid, const CellColours& column, bool grid_focused,
                          bool selected_cell, int record, CellColours& canvas) = 0;
  // With a callback: finds the record numbered `record` and calls it.
  // Without one: selects every record.
  virtual void WalkRecords(int record, const WalkCallback& callback) = 0;
  virtual void SelectAll() = 0;
  virtual void ClearSelection(bool repaint) = 0;
  virtual bool CanStartBand(int x, int y, bool flag) = 0;
  // A band is being dragged or more than one row is selected.
  virtual bool IsActive() const = 0;
  virtual void Paint(TBandCanvas& canvas) = 0;
};

class TRubberHandler : public TAbstractRubberHandler {
 public:
  // start_restriction: a band may start only in the first two grid rows.
  TRubberHandler(TRubberGrid& grid, bool start_restriction);

  void FocusChanged(TRubberGrid& grid) override;
  void MouseMove(TRubberGrid& grid, ShiftState shift, int y, int x) override;
  void MouseUp(TRubberGrid& grid, GridMouseButton button, int y, int x, ShiftState shift) override;
  void MouseDown(TRubberGrid& grid, GridMouseButton button, int y, int x,
                 ShiftState shift) override;
  void KeyDown(TRubberGrid& grid, int key, ShiftState shift) override;
  void CellColors(TRubberGrid& grid, const CellColours& column, bool grid_focused,
                  bool selected_cell, int record, CellColours& canvas) override;
  void WalkRecords(int record, const WalkCallback& callback) override;
  void SelectAll() override;
  void ClearSelection(bool repaint) override;
  bool CanStartBand(int x, int y, bool flag) override;
  bool IsActive() const override;
  void Paint(TBandCanvas& canvas) override;

  // The record number shown in visible data row `row`, or -1.
  int RecordAt(int row) const;

  TBookMarkList& Selection() { return selection_; }
  const TBookMarkList& Selection() const { return selection_; }
  // Runs after every change of the selection.
  void SetOnChange(std::function<void()> on_change) { on_change_ = std::move(on_change); }

  bool Dragging() const { return (state_ & kDragging) != 0; }
  bool Adding() const { return (state_ & kAdding) != 0; }
  const GridRect& BandRect() const { return band_rect_; }
  const GridPoint& MouseDownPoint() const { return mouse_down_; }

 private:
  enum StateBit : unsigned char { kDragging = 1, kAdding = 2 };

  bool BelowTitles(int y) const;
  bool DataPresent() const;
  void StartBand(GridPoint at, ShiftState shift);
  void FinishBand();
  void SelectRowsUnderBand(bool adding);
  void Notify();

  TRubberGrid& grid_;
  bool start_restriction_;
  std::function<void()> on_change_;
  TBookMarkList selection_;
  unsigned char state_ = 0;
  GridPoint band_start_;
  GridPoint band_current_;
  GridPoint last_painted_;
  GridPoint mouse_down_;
  // Empty (all zero) until the mouse moves during a drag.
  GridRect band_rect_;
  GridRect previous_rect_;
};

// The main window's handler: every operation as TRubberHandler has it.
class THereRubberHandler : public TRubberHandler {
 public:
  using TRubberHandler::TRubberHandler;
};

}  // namespace av
