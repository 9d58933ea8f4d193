// Our own pass over the BIFF records of an xls Workbook stream (BIFF5 and
// BIFF8), next to libfreexl, which reads the strings and plain numbers. The
// pass supplies what that library leaves out or cannot tell apart: cached
// formula results, booleans and errors (it reports both as integers), and
// numbers in date formats, which it hands over without their time of day.
// It also finds what must be refused before the library sees the file: a
// password (FILEPASS) and sheet sizes that would make it allocate more than
// the cell bound allows. Pure function; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace av {

struct XlsScanCell {
  std::uint32_t row = 0;
  std::uint32_t column = 0;
  std::string text;  // Windows-1252, the cell-text rules applied
};

struct XlsWorkbookScan {
  bool encrypted = false;
  bool date1904 = false;
  // Every sheet entry of the workbook (worksheets, charts, macro sheets), in
  // order; the library counts them the same way.
  std::uint32_t sheet_count = 0;
  // The position of the first worksheet among them, or -1.
  int first_worksheet = -1;
  // The sum over all DIMENSIONS records of rows times columns: what the
  // library allocates cells for when it opens the file.
  std::uint64_t dimension_cells = 0;
  // The first worksheet's cells this pass decodes itself.
  std::vector<XlsScanCell> cells;
};

// Throws av::Exception when the stream is not a BIFF5/8 workbook, a record
// it reads is damaged, or the first worksheet yields more than `max_cells`
// cells. Stops early (with `encrypted` set) at a FILEPASS record.
XlsWorkbookScan ScanXlsWorkbook(std::string_view stream, std::uint64_t max_cells);

// The DIMENSIONS sum alone, for other workbook streams in the same file.
std::uint64_t XlsDimensionCells(std::string_view stream);

}  // namespace av
