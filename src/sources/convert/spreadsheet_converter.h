// Workbooks (Excel and OpenOffice) become the semicolon-separated CSV file
// the field assignment and the import read: the first worksheet's row 1
// names the columns (made into field names by the column name rule), every
// later row becomes one line, every value quoted, CR LF line ends,
// Windows-1252 bytes.
//
// Main thread (ConvertToCsv calls it synchronously); the reader's progress
// goes to the process-wide progress callback.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace av {

class SheetReader;

// 0 not a spreadsheet, 1 Excel family, 2 OpenOffice.
inline constexpr std::uint8_t kNoSpreadsheet = 0;
inline constexpr std::uint8_t kExcelSpreadsheet = 1;
inline constexpr std::uint8_t kOpenOfficeSpreadsheet = 2;

// The spreadsheet type of a file by its extension: the upper-case extension
// with its dot is looked for as a substring of ".XLS,.XLSX,.XLSM,.XLSB,
// .XLTX,.XLTM" and of ".ODS", the later match winning. So ".XL" counts as
// Excel. A name that merely ends in a dot has no extension.
std::uint8_t SpreadsheetType(const std::string& path);

// Renames the columns in place by the column name rule: the trimmed title
// reduced to ASCII letters and digits, made unique among the earlier columns
// (ignoring case) by "[1]", "[2]", ...; an untitled column, or one whose
// title keeps no letter or digit, is "Spalte[n]" for its position n.
void ApplyColumnNameRule(std::vector<std::string>& titles);

class TExcelToCSV {
 public:
  // Throws av::Exception "Bad ImportType" for a type other than 1 and 2.
  explicit TExcelToCSV(std::uint8_t import_type);
  ~TExcelToCSV();
  TExcelToCSV(const TExcelToCSV&) = delete;
  TExcelToCSV& operator=(const TExcelToCSV&) = delete;

  // Reads the first worksheet of `input` and writes `output` (replacing it
  // atomically). Throws av::Exception on the first problem; `output` is then
  // not written.
  void Convert(const std::string& input, const std::string& output);

 private:
  std::uint8_t import_type_;
};

// TempFolder() + "ConvertExcel.csv", after deleting an old file of that
// name, converted from `file`. Exceptions pass to the caller.
std::string ConvertSpreadsheet(const std::string& file, std::uint8_t spreadsheet_type);

}  // namespace av
