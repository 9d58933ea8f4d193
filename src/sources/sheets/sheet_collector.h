// Gathers a worksheet's cells as a reader decodes them, in any order within
// the sheet's bounds, and hands them to a SheetSink at the end: the titles of
// row 1 first, then rows 2 to the last row that holds something, each padded
// to the width of the widest row. Collecting first means the column count is
// known before the first data row, whatever the file claims about its size.
// Keeps the cell count bounded. Used by one reader on the reading thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sources/sheets/sheet_progress.h"
#include "sources/sheets/sheet_reader.h"

namespace av {

class SheetCollector {
 public:
  // The most a spreadsheet program allows.
  static constexpr std::uint32_t kMaxRows = 1048576;
  static constexpr std::uint32_t kMaxColumns = 16384;

  explicit SheetCollector(std::uint64_t max_cells) : max_cells_(max_cells) {}

  // Sets a cell (0-based row and column). Empty text is not stored. Throws
  // av::Exception beyond the sheet's limits or the cell bound.
  void Set(std::uint32_t row, std::uint32_t column, std::string text);

  void Deliver(SheetSink& sink, SheetProgress& progress);

 private:
  void Grow(std::uint32_t row, std::uint32_t column);

  std::uint64_t max_cells_;
  std::uint64_t cells_ = 0;
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace av
