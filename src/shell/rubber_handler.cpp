/*
 * Turns the grid's mouse and key events into a set of selected record numbers kept in selection_,
 * and draws the rubber band. A left press below the titles sets the drag bit in state_. Each mouse
 * move then updates band_rect_, and the grid repaints once the pointer has moved past the drag
 * threshold. On release, every visible row the band touches is selected or toggled. Ctrl-click
 * toggles one record, Escape clears the selection, Ctrl+A walks the dataset to select every
 * record, and every change of the selection ends in Notify. CellColors and Paint only read the
 * state these events leave behind.
 */
#include "shell/rubber_handler.h"

#include <algorithm>
#include <cstdlib>

#include "engine/virtual_dataset.h"

namespace av {

namespace {

// Resumes the grid's and the dataset's updates however the walk ends.
class WalkUpdateGuard {
 public:
  // Updates are suspended here and resumed in reverse order by the destructor, so a walk that
  // throws still leaves the grid and the dataset updating.
  WalkUpdateGuard(TRubberGrid& grid, TVirtualDataSet& dataset) : grid_(grid), dataset_(dataset) {
    grid_.BeginUpdate();
    dataset_.DisableViews();
  }
  ~WalkUpdateGuard() {
    dataset_.EnableViews();
    grid_.EndUpdate();
  }
  WalkUpdateGuard(const WalkUpdateGuard&) = delete;
  WalkUpdateGuard& operator=(const WalkUpdateGuard&) = delete;

 private:
  TRubberGrid& grid_;
  TVirtualDataSet& dataset_;
};

}  // namespace

GridRect GridRect::Normalized(GridPoint a, GridPoint b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

TRubberHandler::TRubberHandler(TRubberGrid& grid, bool start_restriction)
    : grid_(grid), start_restriction_(start_restriction) {}

bool TRubberHandler::BelowTitles(int y) const {
  // The title row and the 5 pixels below it count as titles: with a default row height of 20, y
  // must be at least 26.
  return !grid_.ShowsTitles() || y > grid_.DefaultRowHeight() + 5;
}

bool TRubberHandler::DataPresent() const {
  const TVirtualDataSet* dataset = grid_.DataSet();
  return dataset != nullptr && dataset->Active() && !dataset->IsEmpty();
}

void TRubberHandler::Notify() {
  if (on_change_) on_change_();
}

int TRubberHandler::RecordAt(int row) const {
  const TVirtualDataSet* dataset = grid_.DataSet();
  // A negative row has no record; this includes the title row, which MouseDown turns into -1.
  if (dataset == nullptr || !dataset->Active() || !grid_.HasCurrentColumn() || row < 0) return -1;
  return grid_.RecordOfVisibleRow(row);
}

void TRubberHandler::FocusChanged(TRubberGrid& grid) {
  if (!selection_.Empty()) grid.Repaint();
}

void TRubberHandler::MouseDown(TRubberGrid& grid, GridMouseButton button, int y, int x,
                               ShiftState shift) {
  // A dataset with fewer than two records never starts a selection, and mouse_down_ keeps its old
  // value when any check fails.
  if (!BelowTitles(y) || !DataPresent() || grid.DataSet()->RecordCount() < 2) return;
  mouse_down_ = {x, y};
  if ((shift & kCtrlKey) != 0) {
    int row = grid.RowAt({x, y});
    // RowAt counts the title row as 0, so one is subtracted to reach the visible data row that
    // RecordAt expects.
    if (grid.ShowsTitles()) --row;
    const int record = RecordAt(row);
    // A record that Remove does not report as removed is added, so Ctrl-click toggles it.
    if (record != -1 && !selection_.Remove(record)) selection_.Add(record);
    grid.Repaint();
    Notify();
  } else if (button == GridMouseButton::kLeft) {
    StartBand({x, y}, shift);
  }
}

void TRubberHandler::StartBand(GridPoint at, ShiftState shift) {
  // With the restriction on, a press in grid row 2 or below starts no band; CanStartBand applies
  // the same test.
  if (start_restriction_ && grid_.RowAt(at) >= 2) return;
  state_ = kDragging;
  if ((shift & kShiftKey) != 0) state_ |= kAdding;
  // All points start at the press, so band_rect_ stays all zero until the first move.
  band_start_ = band_current_ = last_painted_ = at;
}

void TRubberHandler::MouseMove(TRubberGrid& grid, ShiftState /*shift*/, int y, int x) {
  if (!BelowTitles(y) || !DataPresent() || !Dragging()) return;
  grid.CancelHint();
  band_current_ = {x, y};
  band_rect_ = GridRect::Normalized(band_start_, band_current_);
  const int threshold = grid.DragThreshold();
  // Moves within the threshold on both axes update band_rect_ but do not repaint: with a threshold
  // of 4 and the last paint at (10,30), a move to (13,33) is not drawn, but a move to (15,33) is.
  if (std::abs(x - last_painted_.x) <= threshold && std::abs(y - last_painted_.y) <= threshold) {
    return;
  }
  previous_rect_ = band_rect_;
  last_painted_ = band_current_;
  grid.Repaint();
}

void TRubberHandler::MouseUp(TRubberGrid& /*grid*/, GridMouseButton button, int /*y*/, int /*x*/,
                             ShiftState shift) {
  // Only left-button releases count; a plain release with no drag and no Ctrl clears the
  // selection.
  if (!DataPresent() || button != GridMouseButton::kLeft) return;
  if (Dragging()) {
    FinishBand();
  } else if ((shift & kCtrlKey) == 0) {
    ClearSelection(true);
  }
}

void TRubberHandler::FinishBand() {
  state_ &= static_cast<unsigned char>(~kDragging);
  // Shift at the press adds the band's rows to the existing selection; otherwise the selection is
  // cleared first and rebuilt from the band alone.
  if (Adding()) {
    state_ &= static_cast<unsigned char>(~kAdding);
    SelectRowsUnderBand(true);
  } else {
    ClearSelection(true);
    SelectRowsUnderBand(false);
  }
  // Reset to all zero, so the next press without a move counts as no band and Paint draws nothing.
  band_rect_ = previous_rect_ = GridRect{};
}

void TRubberHandler::SelectRowsUnderBand(bool adding) {
  const GridRect band = band_rect_;
  // A band the mouse never moved is no band at all.
  const bool has_band = !(band == GridRect{});
  const int rows = grid_.VisibleRowCount();
  if (has_band) {
    for (int i = 0; i < rows; ++i) {
      const int record = RecordAt(i);
      if (record == -1) continue;
      // The band holds the mouse positions themselves; compare with the
      // row's last pixels so that a band starting on a row's top line does
      // not reach into the row above.
      GridRect extent = grid_.RowExtent(i);
      --extent.right;
      --extent.bottom;
      // For example, an extent from top 20 to bottom 40 is compared as ending at 39, so a band
      // whose top is 40 does not touch it.
      if (!extent.Touches(band)) continue;
      if (!selection_.Contains(record)) {
        selection_.Add(record);
      } else if (!adding) {
        selection_.Remove(record);
      }
    }
  }
  // A single selected record is dropped; IsActive needs more than one.
  if (selection_.Count() == 1) selection_.Clear();
  // When the band reaches the bottom of the last visible row, that row's record becomes the
  // dataset's current record.
  if (has_band && rows > 0 && band.bottom >= grid_.RowExtent(rows - 1).bottom) {
    grid_.MakeVisibleRowCurrent(rows - 1);
  }
  grid_.Repaint();
  Notify();
}

void TRubberHandler::KeyDown(TRubberGrid& grid, int key, ShiftState shift) {
  // The three checks are independent; Shift with any key adds the record that is current when the
  // key arrives.
  if (key == kKeyEscape && !selection_.Empty()) ClearSelection(true);
  if (key == kKeyA && (shift & kCtrlKey) != 0) SelectAll();
  if ((shift & kShiftKey) != 0) {
    const TVirtualDataSet* dataset = grid.DataSet();
    if (dataset != nullptr && dataset->Active() && !dataset->IsEmpty()) {
      selection_.Add(dataset->RecNo());
      Notify();
    }
  }
}

void TRubberHandler::CellColors(TRubberGrid& grid, const CellColours& column, bool grid_focused,
                                bool selected_cell, int record, CellColours& canvas) {
  // The grid's current cell outside the selection takes the column's own colours, and gets the
  // tint only when titles are shown and at least two records are selected.
  if (selection_.Contains(record)) {
    canvas.brush = grid_focused ? kSelectedRowFocusedColour : kSelectedRowColour;
  } else if (!selection_.Empty() && selected_cell) {
    canvas = column;
    if (grid.ShowsTitles() && selection_.Count() >= 2) canvas.brush = kCurrentCellColour;
  }
}

void TRubberHandler::WalkRecords(int record, const WalkCallback& callback) {
  TVirtualDataSet* dataset = grid_.DataSet();
  if (dataset == nullptr || !dataset->Active()) return;
  // Notify runs whether the walk succeeds or throws.
  try {
    WalkUpdateGuard guard(grid_, *dataset);
    dataset->First();
    // Without a callback the selection is rebuilt from scratch, with room reserved for RecordCount
    // entries.
    if (!callback) {
      selection_.Clear();
      selection_.Reserve(static_cast<std::size_t>(dataset->RecordCount()));
    }
    while (!dataset->Eof()) {
      if (callback) {
        // The walk stops at the first record with this number; if none matches, the callback never
        // runs but Notify still does.
        if (dataset->RecNo() == record) {
          callback(*dataset);
          break;
        }
      } else {
        selection_.Add(dataset->RecNo());
      }
      dataset->Next();
    }
  } catch (...) {
    Notify();
    throw;
  }
  Notify();
}

void TRubberHandler::SelectAll() {
  WalkRecords(-1, nullptr);
}

void TRubberHandler::ClearSelection(bool repaint) {
  selection_.Clear();
  if (repaint) grid_.Repaint();
  Notify();
}

bool TRubberHandler::CanStartBand(int x, int y, bool flag) {
  // A true flag forbids a band outright; otherwise the row test matches StartBand.
  return !flag && (!start_restriction_ || grid_.RowAt({x, y}) < 2);
}

bool TRubberHandler::IsActive() const {
  return Dragging() || selection_.Count() > 1;
}

void TRubberHandler::Paint(TBandCanvas& canvas) {
  // Nothing is drawn for a band with zero width or height, such as a purely vertical drag, or on a
  // canvas that cannot blend.
  if (band_rect_.Width() <= 0 || band_rect_.Height() <= 0 || !canvas.CanBlend()) return;
  canvas.BlendRect(band_rect_, kBandColour, kBandAlpha);
  canvas.FrameRect(band_rect_, kBandColour);
}

}  // namespace av
