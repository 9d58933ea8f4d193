/*
 * Decides by extension how a supplier file becomes CSV: a numeric extension marks DATANORM and is
 * converted, workbook extensions are refused, and any other file passes unchanged.
 */
#include "sources/datanorm/convert_to_csv.h"

#include <cstdint>

#include "common/code_page.h"
#include "common/error.h"
#include "common/number_format.h"
#include "common/paths.h"
#include "sources/datanorm/datanorm_converter.h"

namespace av {
namespace {

std::string ExtensionText(const std::string& path) {
  const std::string ext = ExtractFileExt(path);
  // The extension comes with its dot, so dropping the first character gives "001" for
  // "DATANORM.001". A path without an extension gives an empty string.
  return ext.empty() ? std::string() : ext.substr(1);
}

}  // namespace

bool IsDataNormFile(const std::string& path) {
  // Only the first five characters count, so "12345x" reads as 12345 and is taken as DATANORM,
  // while "txt" fails to read.
  const std::string ext = ExtensionText(path).substr(0, 5);
  std::int64_t value = 0;
  return !ext.empty() && TryTextToInt(ext, value);
}

bool IsSpreadsheetFile(const std::string& path) {
  const std::string ext = AnsiLowerCase(ExtensionText(path));
  for (const char* known : {"xls", "xlsx", "xlsm", "xlsb", "xltx", "xltm", "ods"}) {
    if (ext == known) return true;
  }
  return false;
}

void ConvertToCsv(std::string& path) {
  if (IsDataNormFile(path)) {
    const std::string converted = ConvertDataNorm(path);
    // An empty result keeps the original path.
    if (!converted.empty()) path = converted;
  }
  // The check runs on the path after any conversion, so a converted DATANORM file is tested by its
  // new extension.
  if (IsSpreadsheetFile(path)) {
    // Hook for the workbook converter: until it exists a workbook must not
    // pass through as if it were CSV.
    throw Exception(Utf8ToAnsi("Tabellen werden noch nicht unterstützt"));
  }
}

}  // namespace av
