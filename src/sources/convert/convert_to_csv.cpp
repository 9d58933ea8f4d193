/*
 * Decides by extension whether an import file needs converting, and replaces the path with the
 * converted CSV. The DATANORM step runs first, and the spreadsheet check then runs on whatever
 * path it left.
 */
#include "sources/convert/convert_to_csv.h"

#include <cstdint>

#include "common/number_format.h"
#include "common/paths.h"
#include "sources/convert/spreadsheet_converter.h"
#include "sources/datanorm/datanorm_converter.h"

namespace av {

bool IsDataNormFile(const std::string& path) {
  const std::string ext = ExtractFileExt(path);
  // ".001" gives "001", which reads as an integer; ".csv" does not, and a bare "." is too short.
  if (ext.size() < 2) return false;
  std::int64_t value = 0;
  return TryTextToInt(ext.substr(1, 5), value);
}

void ConvertToCsv(std::string& path) {
  if (IsDataNormFile(path)) {
    const std::string converted = ConvertDataNorm(path);
    if (!converted.empty()) path = converted;
  }
  if (const std::uint8_t type = SpreadsheetType(path); type != kNoSpreadsheet) {
    const std::string converted = ConvertSpreadsheet(path, type);
    if (!converted.empty()) path = converted;
  }
}

}  // namespace av
