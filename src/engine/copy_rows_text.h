// The clipboard text of "Zeile(n) kopieren": a title line and one line per
// row, every value in double quotes (inner quotes doubled, CR and LF
// removed), joined by ",", each line ended by CR LF. The same quoting as
// the CSV export, so pasting into a spreadsheet reads it back.
//
// The dataset's thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace av {

class TVirtualDataSet;

// A visible column bound to a field.
struct CopyColumn {
  int field = 0;  // 0-based field index
  std::string title;
};

// records: 1-based record numbers in the order to copy; empty copies the
// current record (none when the dataset has no records). Record numbers
// outside the dataset are skipped. The cursor does not move.
std::string CopyRowsText(const TVirtualDataSet& dataset, const std::vector<CopyColumn>& columns,
                         const std::vector<std::int32_t>& records);

}  // namespace av
