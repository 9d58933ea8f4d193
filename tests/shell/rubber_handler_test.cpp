/*
 * Drives the rubber-band row selection of a data grid through a fake grid over a 30-record
 * dataset. The handler turns mouse down, move and up into a band rectangle and maps the rows the
 * band touches to record numbers. It keeps those numbers in a TBookMarkList in the order they were
 * picked. Keys add to, clear or fill the selection, CellColors recolours selected rows and Paint
 * draws the band. A band forms only through down, move and up in that order, and the OnChange
 * callback fires as the selection changes.
 */
#include "shell/rubber_handler.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/dataset_fixtures.h"

namespace av {
namespace {

// A grid of 18-pixel rows under an 18-pixel title row, 400 wide with a
// 16-pixel scroll bar; `top` records are scrolled away above the first
// visible row.
class FakeGrid : public TRubberGrid {
 public:
  // The row height also sizes the title row, so visible data row r spans y from (r+1)*18 to
  // (r+2)*18.
  static constexpr int kRowHeight = 18;

  explicit FakeGrid(TVirtualDataSet* dataset) : dataset_(dataset) {}

  TVirtualDataSet* DataSet() const override { return dataset_; }
  bool ShowsTitles() const override { return true; }
  int DefaultRowHeight() const override { return kRowHeight; }
  bool HasCurrentColumn() const override { return true; }
  // The title row is grid row 0, so grid row 1 is the first data row; a negative y gives -1.
  int RowAt(GridPoint p) const override { return p.y < 0 ? -1 : p.y / kRowHeight; }
  // Rows left after the `top` scrolled records, capped at visible_rows: with 30 records, top 28
  // and 10 visible rows it gives 2.
  int VisibleRowCount() const override {
    const int left = dataset_->RecordCount() - top;
    return left < visible_rows ? left : visible_rows;
  }
  // Record numbers are 1-based, so visible row 0 with top 12 is record 13; rows past the visible
  // ones give -1.
  int RecordOfVisibleRow(int row) const override {
    return row < VisibleRowCount() ? top + row + 1 : -1;
  }
  // The rectangle starts at current_column_left, so a band left of that x touches no row, and it
  // stops 16 pixels short of the 400-pixel width.
  GridRect RowExtent(int row) const override {
    const int y = (row + 1) * kRowHeight;
    return {current_column_left, y, 400 - 16, y + kRowHeight};
  }
  // Moves the dataset cursor to the same 1-based record that RecordOfVisibleRow reports.
  void MakeVisibleRowCurrent(int row) override { dataset_->SetRecNo(top + row + 1); }
  void Repaint() override { ++repaints; }
  // Moves of up to 4 pixels count as inside the threshold.
  int DragThreshold() const override { return 4; }

  // The y of the middle of visible data row `row`.
  static int Mid(int row) { return (row + 1) * kRowHeight + kRowHeight / 2; }

  int top = 0;
  int visible_rows = 10;
  int current_column_left = 0;
  int repaints = 0;

 private:
  TVirtualDataSet* dataset_;
};

class RubberHandlerTest : public ::testing::Test {
 protected:
  // Each test starts with records "1" to "30", the cursor on the first record and an OnChange
  // counter; the fixture's handler is built with the start restriction off.
  void SetUp() override {
    test::OpenTextDataset(dataset_, {"Nr"});
    std::vector<std::vector<std::string>> rows;
    for (int i = 1; i <= 30; ++i) rows.push_back({std::to_string(i)});
    test::AppendRows(dataset_, rows);
    dataset_.First();
    handler_.SetOnChange([this] { ++changes_; });
  }

  // Positions are mid-row so each press and release falls inside one row. Arguments go y before x,
  // and x moves from 50 to 60.
  void Drag(int from_row, int to_row, ShiftState shift = 0) {
    handler_.MouseDown(grid_, GridMouseButton::kLeft, FakeGrid::Mid(from_row), 50, shift);
    handler_.MouseMove(grid_, shift, FakeGrid::Mid(to_row), 60);
    handler_.MouseUp(grid_, GridMouseButton::kLeft, FakeGrid::Mid(to_row), 60, shift);
  }
  void CtrlClick(int row) {
    handler_.MouseDown(grid_, GridMouseButton::kLeft, FakeGrid::Mid(row), 50, kCtrlKey);
    handler_.MouseUp(grid_, GridMouseButton::kLeft, FakeGrid::Mid(row), 50, kCtrlKey);
  }
  std::vector<std::int32_t> Selected() const { return handler_.Selection().Items(); }

  TVirtualDataSet dataset_;
  FakeGrid grid_{&dataset_};
  THereRubberHandler handler_{grid_, false};
  int changes_ = 0;
};

TEST_F(RubberHandlerTest, BandSelectsTheRowsItTouchesInOrder) {
  // Visible rows 2 to 5 are records 3 to 6; a finished band leaves no drag state and an empty band
  // rectangle, while the handler stays active.
  Drag(2, 5);
  EXPECT_EQ(Selected(), (std::vector<std::int32_t>{3, 4, 5, 6}));
  EXPECT_FALSE(handler_.Dragging());
  EXPECT_EQ(handler_.BandRect(), GridRect{});
  EXPECT_TRUE(handler_.IsActive());
  // Dragging upwards selects the same rows, top first.
  Drag(5, 2);
  EXPECT_EQ(Selected(), (std::vector<std::int32_t>{3, 4, 5, 6}));
}

TEST_F(RubberHandlerTest, BandCountsScrolledRowsByRecordNumber) {
  grid_.top = 12;
  // With 12 records scrolled away, visible rows 0 and 1 are records 13 and 14.
  Drag(0, 1);
  EXPECT_EQ(Selected(), (std::vector<std::int32_t>{13, 14}));
}

TEST_F(RubberHandlerTest, BandOverOneRowIsNoSelection) {
  // A band inside a single row selects nothing, and the handler reports itself inactive.
  Drag(2, 2);
  EXPECT_TRUE(handler_.Selection().Empty());
  EXPECT_FALSE(handler_.IsActive());
}

TEST_F(RubberHandlerTest, PlainClickClearsAMultiSelection) {
  Drag(0, 3);
  ASSERT_EQ(handler_.Selection().Count(), 4);
  handler_.MouseDown(grid_, GridMouseButton::kLeft, FakeGrid::Mid(6), 50, 0);
  handler_.MouseUp(grid_, GridMouseButton::kLeft, FakeGrid::Mid(6), 50, 0);
  EXPECT_TRUE(handler_.Selection().Empty());
}

TEST_F(RubberHandlerTest, ShiftBandAddsAndRepeatingItChangesNothing) {
  Drag(0, 1);
  ASSERT_EQ(Selected(), (std::vector<std::int32_t>{1, 2}));
  // Shift appends the band's records after the existing ones and skips any already held.
  Drag(3, 5, kShiftKey);
  EXPECT_EQ(Selected(), (std::vector<std::int32_t>{1, 2, 4, 5, 6}));
  Drag(3, 5, kShiftKey);
  EXPECT_EQ(Selected(), (std::vector<std::int32_t>{1, 2, 4, 5, 6}));
  // Without Shift the band starts afresh.
  Drag(3, 4);
  EXPECT_EQ(Selected(), (std::vector<std::int32_t>{4, 5}));
}

TEST_F(RubberHandlerTest, CtrlClickTogglesRowsInSelectionOrder) {
  // Visible rows 4, 1 and 7 give records 5, 2 and 8 in click order; a second Ctrl-click removes
  // only that record and keeps the others in order.
  CtrlClick(4);
  CtrlClick(1);
  CtrlClick(7);
  EXPECT_EQ(Selected(), (std::vector<std::int32_t>{5, 2, 8}));
  CtrlClick(1);
  EXPECT_EQ(Selected(), (std::vector<std::int32_t>{5, 8}));
  // Ctrl with the right button toggles as well.
  handler_.MouseDown(grid_, GridMouseButton::kRight, FakeGrid::Mid(0), 50, kCtrlKey);
  EXPECT_EQ(Selected(), (std::vector<std::int32_t>{5, 8, 1}));
  // Five toggles so far, so at least five OnChange calls.
  EXPECT_GE(changes_, 5);
}

TEST_F(RubberHandlerTest, MouseDownOnTheTitlesOrWithOneRecordDoesNothing) {
  // The title row and the first 5 pixels below it do not count.
  handler_.MouseDown(grid_, GridMouseButton::kLeft, FakeGrid::kRowHeight + 5, 50, kCtrlKey);
  EXPECT_TRUE(handler_.Selection().Empty());
  handler_.MouseDown(grid_, GridMouseButton::kLeft, FakeGrid::kRowHeight + 5, 50, 0);
  EXPECT_FALSE(handler_.Dragging());

  // With a single record, presses are ignored as well.
  TVirtualDataSet single;
  test::OpenTextDataset(single, {"Nr"});
  test::AppendRows(single, {{"1"}});
  FakeGrid grid(&single);
  TRubberHandler handler(grid, false);
  handler.MouseDown(grid, GridMouseButton::kLeft, FakeGrid::Mid(0), 50, kCtrlKey);
  EXPECT_TRUE(handler.Selection().Empty());
  handler.MouseDown(grid, GridMouseButton::kLeft, FakeGrid::Mid(0), 50, 0);
  EXPECT_FALSE(handler.Dragging());
}

TEST_F(RubberHandlerTest, WithoutDataMouseOperationsDoNothing) {
  // With no dataset a press, move and release change nothing: no drag, no repaint, and RecordAt
  // gives -1.
  FakeGrid grid(nullptr);
  TRubberHandler handler(grid, false);
  handler.MouseDown(grid, GridMouseButton::kLeft, FakeGrid::Mid(1), 50, 0);
  handler.MouseMove(grid, 0, FakeGrid::Mid(3), 50);
  handler.MouseUp(grid, GridMouseButton::kLeft, FakeGrid::Mid(3), 50, 0);
  EXPECT_FALSE(handler.Dragging());
  EXPECT_EQ(handler.RecordAt(0), -1);
  EXPECT_EQ(grid.repaints, 0);
}

TEST_F(RubberHandlerTest, RepaintsOnlyBeyondTheDragThreshold) {
  // Press at y 60, x 50; BandRect is {left, top, right, bottom}.
  handler_.MouseDown(grid_, GridMouseButton::kLeft, 60, 50, 0);
  const int before = grid_.repaints;
  handler_.MouseMove(grid_, 0, 64, 54);  // 4 pixels: within the threshold
  EXPECT_EQ(grid_.repaints, before);
  EXPECT_EQ(handler_.BandRect(), (GridRect{50, 60, 54, 64}));
  // The 5-pixel step repaints; after it, steps are measured from the last repaint, so 65 to 67
  // stays below the threshold.
  handler_.MouseMove(grid_, 0, 65, 50);  // 5 pixels down
  EXPECT_EQ(grid_.repaints, before + 1);
  handler_.MouseMove(grid_, 0, 67, 52);  // 2 pixels from the last repaint
  EXPECT_EQ(grid_.repaints, before + 1);
  EXPECT_EQ(handler_.BandRect(), (GridRect{50, 60, 52, 67}));
}

TEST_F(RubberHandlerTest, BandBelowTheLastVisibleRowMovesTheCursorThere) {
  grid_.visible_rows = 5;
  handler_.MouseDown(grid_, GridMouseButton::kLeft, FakeGrid::Mid(1), 50, 0);
  // y 138 is grid row 7, past the five visible rows, so the band stops at the last visible row:
  // records 2 to 5, with the cursor left on record 5.
  handler_.MouseMove(grid_, 0, 6 * FakeGrid::kRowHeight + 30, 60);
  handler_.MouseUp(grid_, GridMouseButton::kLeft, 6 * FakeGrid::kRowHeight + 30, 60, 0);
  EXPECT_EQ(Selected(), (std::vector<std::int32_t>{2, 3, 4, 5}));
  EXPECT_EQ(dataset_.RecNo(), 5);
}

TEST_F(RubberHandlerTest, BandLeftOfTheCurrentColumnTouchesNoRow) {
  // The band at x 50 to 60 lies left of every row rectangle, which now starts at x 200.
  grid_.current_column_left = 200;
  Drag(0, 4);
  EXPECT_TRUE(handler_.Selection().Empty());
}

TEST_F(RubberHandlerTest, KeysEscapeCtrlAAndShift) {
  handler_.KeyDown(grid_, 'A', kCtrlKey);
  EXPECT_EQ(handler_.Selection().Count(), 30);  // every record, not only the visible ones
  EXPECT_EQ(handler_.Selection().Item(29), 30);
  EXPECT_EQ(dataset_.RecNo(), 30);  // the walk ends on the last record
  handler_.KeyDown(grid_, kKeyEscape, 0);
  EXPECT_TRUE(handler_.Selection().Empty());

  dataset_.SetRecNo(7);
  // Shift+Down adds the record under the cursor; the plain Down at the end adds nothing and
  // triggers no repaint.
  handler_.KeyDown(grid_, kKeyDown, kShiftKey);
  dataset_.SetRecNo(8);
  handler_.KeyDown(grid_, kKeyDown, kShiftKey);
  handler_.KeyDown(grid_, kKeyDown, kShiftKey);  // already selected: not added twice
  EXPECT_EQ(Selected(), (std::vector<std::int32_t>{7, 8}));
  const int repaints = grid_.repaints;
  handler_.KeyDown(grid_, kKeyDown, 0);
  EXPECT_EQ(grid_.repaints, repaints);
}

TEST_F(RubberHandlerTest, WalkRecordsFindsTheNumberedRecord) {
  std::string found;
  // WalkRecords moves the dataset to a 1-based record number and hands the dataset to the
  // callback, leaving the selection alone.
  handler_.WalkRecords(12, [&](TVirtualDataSet& ds) { found = ds.Fields(0).AsString(); });
  EXPECT_EQ(found, "12");
  EXPECT_EQ(dataset_.RecNo(), 12);
  EXPECT_TRUE(handler_.Selection().Empty());
}

TEST_F(RubberHandlerTest, StartRestrictionAllowsBandsInTheFirstTwoRowsOnly) {
  TRubberHandler restricted(grid_, true);
  // With the restriction only Mid(0), grid row 1, may start a band, and none may start when the
  // third argument is true; without the restriction row 8 is allowed too.
  EXPECT_TRUE(restricted.CanStartBand(10, FakeGrid::Mid(0), false));   // grid row 1
  EXPECT_FALSE(restricted.CanStartBand(10, FakeGrid::Mid(1), false));  // grid row 2
  EXPECT_FALSE(restricted.CanStartBand(10, FakeGrid::Mid(0), true));
  EXPECT_TRUE(handler_.CanStartBand(10, FakeGrid::Mid(8), false));
  restricted.MouseDown(grid_, GridMouseButton::kLeft, FakeGrid::Mid(3), 50, 0);
  EXPECT_FALSE(restricted.Dragging());
}

TEST_F(RubberHandlerTest, CellColours) {
  const CellColours column{0xFFFFFF, 0x000000};
  const CellColours highlighted{0x0078D7, 0xFFFFFF};
  struct Case {
    std::vector<int> selected;
    bool focused;
    bool selected_cell;
    int record;
    CellColours expected;
  };
  // A selected record's brush depends on focus and keeps the canvas font. The selected cell on a
  // record outside a non-empty selection gets kCurrentCellColour and the column's font. Every
  // other case keeps the canvas colours as given.
  const Case cases[] = {
      {{3, 4}, true, false, 3, {kSelectedRowFocusedColour, 0xFFFFFF}},
      {{3, 4}, false, false, 4, {kSelectedRowColour, 0xFFFFFF}},
      {{3, 4}, true, true, 9, {kCurrentCellColour, 0x000000}},  // current cell off the selection
      {{}, true, true, 9, highlighted},                         // no selection: left alone
      {{3, 4}, true, false, 9, highlighted},                    // other cells: left alone
  };
  for (const Case& c : cases) {
    handler_.Selection().Clear();
    for (int r : c.selected) handler_.Selection().Add(r);
    CellColours canvas = highlighted;
    handler_.CellColors(grid_, column, c.focused, c.selected_cell, c.record, canvas);
    EXPECT_EQ(canvas.brush, c.expected.brush) << c.record;
    EXPECT_EQ(canvas.font, c.expected.font) << c.record;
  }
}

// Logs each blend and frame call; frames are logged with alpha 255 so both kinds fit one record.
class RecordingCanvas : public TBandCanvas {
 public:
  bool CanBlend() const override { return can_blend; }
  void BlendRect(const GridRect& rect, Rgb colour, int alpha) override {
    calls.push_back({"blend", rect, colour, alpha});
  }
  void FrameRect(const GridRect& rect, Rgb colour) override {
    calls.push_back({"frame", rect, colour, 255});
  }
  struct Call {
    std::string what;
    GridRect rect;
    Rgb colour;
    int alpha;
  };
  bool can_blend = true;
  std::vector<Call> calls;
};

TEST_F(RubberHandlerTest, PaintBlendsAndFramesTheBand) {
  RecordingCanvas canvas;
  handler_.Paint(canvas);
  EXPECT_TRUE(canvas.calls.empty());
  // Press at y 40, x 30 and move to y 90, x 10: the rectangle is normalised, so left is 10 and
  // right is 30.
  handler_.MouseDown(grid_, GridMouseButton::kLeft, 40, 30, 0);
  handler_.MouseMove(grid_, 0, 90, 10);
  handler_.Paint(canvas);
  ASSERT_EQ(canvas.calls.size(), 2u);
  EXPECT_EQ(canvas.calls[0].what, "blend");
  EXPECT_EQ(canvas.calls[0].rect, (GridRect{10, 40, 30, 90}));
  EXPECT_EQ(canvas.calls[0].colour, 0x316AC5u);
  EXPECT_EQ(canvas.calls[0].alpha, 127);
  EXPECT_EQ(canvas.calls[1].what, "frame");
  RecordingCanvas no_blend;
  no_blend.can_blend = false;
  // When the canvas cannot blend, Paint draws nothing at all, the frame included.
  handler_.Paint(no_blend);
  EXPECT_TRUE(no_blend.calls.empty());
}

TEST(BookMarkListTest, KeepsSelectionOrderWithoutDuplicates) {
  // Add and Remove return whether the list changed; IndexOf gives the position in insertion order,
  // which shifts after a removal.
  TBookMarkList list;
  EXPECT_TRUE(list.Add(9));
  EXPECT_TRUE(list.Add(2));
  EXPECT_FALSE(list.Add(9));
  EXPECT_TRUE(list.Add(5));
  EXPECT_EQ(list.Items(), (std::vector<std::int32_t>{9, 2, 5}));
  EXPECT_EQ(list.IndexOf(5), 2);
  EXPECT_EQ(list.IndexOf(7), -1);
  EXPECT_TRUE(list.Remove(2));
  EXPECT_FALSE(list.Remove(2));
  EXPECT_EQ(list.Items(), (std::vector<std::int32_t>{9, 5}));
  EXPECT_EQ(list.IndexOf(5), 1);
  list.Clear();
  EXPECT_TRUE(list.Empty());
  EXPECT_FALSE(list.Contains(9));
}

}  // namespace
}  // namespace av
