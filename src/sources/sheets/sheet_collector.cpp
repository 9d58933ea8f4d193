#include "sources/sheets/sheet_collector.h"

#include <algorithm>

#include "common/code_page.h"
#include "common/error.h"

namespace av {

void SheetCollector::Grow(std::uint32_t row, std::uint32_t column) {
  if (row >= kMaxRows || column >= kMaxColumns)
    throw Exception(Utf8ToAnsi("Die Tabelle ist größer, als eine Tabelle sein kann (Zeile ") +
                    std::to_string(std::uint64_t{row} + 1) + ", Spalte " +
                    std::to_string(std::uint64_t{column} + 1) + ").");
  // Empty rows before this one cost almost nothing; cells do count.
  if (rows_.size() <= row) rows_.resize(std::size_t{row} + 1);
  auto& cells = rows_[row];
  if (cells.size() <= column) {
    cells_ += column + 1 - cells.size();
    if (cells_ > max_cells_)
      throw Exception(Utf8ToAnsi("Die Tabelle hat zu viele Zellen (mehr als ") +
                      std::to_string(max_cells_) + ").");
    cells.resize(std::size_t{column} + 1);
  }
}

void SheetCollector::Set(std::uint32_t row, std::uint32_t column, std::string text) {
  if (text.empty()) return;
  Grow(row, column);
  rows_[row][column] = std::move(text);
}

void SheetCollector::Deliver(SheetSink& sink, SheetProgress& progress) {
  std::size_t width = 0;
  for (const auto& cells : rows_) width = std::max(width, cells.size());
  std::vector<std::string> titles =
      rows_.empty() ? std::vector<std::string>() : std::move(rows_.front());
  titles.resize(width);
  sink.OnColumns(titles);
  std::vector<std::string> empty(width);
  std::uint64_t total = rows_.size() > 1 ? rows_.size() - 1 : 0;
  for (std::size_t i = 1; i < rows_.size(); ++i) {
    auto& cells = rows_[i];
    if (cells.empty()) {
      sink.OnRow(empty);
    } else {
      cells.resize(width);
      sink.OnRow(cells);
      std::vector<std::string>().swap(cells);
    }
    progress.Report(i, total, SheetProgressKind::kRows);
  }
}

}  // namespace av
