// What the row selection (TRubberHandler) needs of the grid it serves, and
// the small geometry, key and colour types it speaks in. The Qt grid
// implements TRubberGrid over its view; tests implement it with a few
// numbers, so every selection rule runs without a display.
//
// Coordinates are the grid's own: the title row, when shown, occupies the
// top of the grid, and data rows follow below it.
//
// Main thread only.
#pragma once

#include <cstdint>

namespace av {

class TVirtualDataSet;

struct GridPoint {
  int x = 0;
  int y = 0;
  bool operator==(const GridPoint&) const = default;
};

// Right and bottom are the first coordinates outside.
struct GridRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const GridRect&) const = default;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  // Left <= right and top <= bottom.
  static GridRect Normalized(GridPoint a, GridPoint b);
  // Touching edges count as intersecting.
  bool Touches(const GridRect& other) const {
    return left <= other.right && other.left <= right && top <= other.bottom && other.top <= bottom;
  }
};

// Modifier keys held during a mouse or key event.
enum ShiftFlag : unsigned {
  kShiftKey = 1u << 0,
  kCtrlKey = 1u << 1,
  kAltKey = 1u << 2,
};
using ShiftState = unsigned;

enum class GridMouseButton { kLeft, kRight, kMiddle };

// Key codes the handler reacts to (the platform's virtual key numbers).
inline constexpr int kKeyReturn = 13;
inline constexpr int kKeyEscape = 27;
inline constexpr int kKeyUp = 38;
inline constexpr int kKeyDown = 40;
inline constexpr int kKeyA = 'A';

// 0xRRGGBB.
using Rgb = std::uint32_t;

inline constexpr Rgb kSelectedRowFocusedColour = 0x92A3CB;
inline constexpr Rgb kSelectedRowColour = 0xFFE179;
inline constexpr Rgb kCurrentCellColour = 0xFFEAEA;
inline constexpr Rgb kBandColour = 0x316AC5;
// Constant source alpha of the band fill, of 255.
inline constexpr int kBandAlpha = 127;

class TRubberGrid {
 public:
  virtual ~TRubberGrid() = default;

  // The dataset the grid shows, or null.
  virtual TVirtualDataSet* DataSet() const = 0;
  virtual bool ShowsTitles() const = 0;
  virtual int DefaultRowHeight() const = 0;
  virtual bool HasCurrentColumn() const = 0;
  // The grid row under a point: with titles shown row 0 is the title row.
  // -1 outside the rows.
  virtual int RowAt(GridPoint point) const = 0;
  // Data rows on screen, counted from the top row.
  virtual int VisibleRowCount() const = 0;
  // The 1-based record number shown in visible data row `row` (0 = top),
  // -1 when no record is shown there.
  virtual int RecordOfVisibleRow(int row) const = 0;
  // Visible data row `row`: from the left edge of the current column's cell
  // to the grid's width less a vertical scroll bar, from the cell's top to
  // its bottom.
  virtual GridRect RowExtent(int row) const = 0;
  // Moves the dataset's current record to the one shown in that visible row.
  virtual void MakeVisibleRowCurrent(int row) = 0;
  virtual void Repaint() = 0;
  virtual void CancelHint() {}
  // The platform's drag threshold in pixels.
  virtual int DragThreshold() const = 0;
  // Display updates of the grid, suspended while all records are walked.
  virtual void BeginUpdate() {}
  virtual void EndUpdate() {}
};

// Where the band is drawn: the grid's canvas.
class TBandCanvas {
 public:
  virtual ~TBandCanvas() = default;
  // Alpha blending is there to be used.
  virtual bool CanBlend() const = 0;
  virtual void BlendRect(const GridRect& rect, Rgb colour, int alpha) = 0;
  virtual void FrameRect(const GridRect& rect, Rgb colour) = 0;
};

// Colours of one cell before the grid draws it.
struct CellColours {
  Rgb brush = 0xFFFFFF;
  Rgb font = 0x000000;
};

}  // namespace av
