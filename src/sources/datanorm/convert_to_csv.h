// ConvertToCsv: the one entry of every import. A chosen or dropped supplier
// file is turned into the CSV file the field assignment and the import read:
// a DATANORM file (its extension is a number, as in DATANORM.001) is
// converted; any other file is taken as CSV.
//
// Main thread (it runs the conversion synchronously).
#pragma once

#include <string>

namespace av {

// True when the file's extension (without its dot, at most its first five
// characters) reads as an integer.
bool IsDataNormFile(const std::string& path);
// True for the workbook extensions xls, xlsx, xlsm, xlsb, xltx, xltm and ods
// (ignoring case).
bool IsSpreadsheetFile(const std::string& path);

// Replaces path by the CSV file to import. A DATANORM file whose conversion
// fails keeps its own path (it is then offered as if it were CSV).
// Workbooks cannot be read yet: they throw av::Exception "Tabellen werden
// noch nicht unterstützt" rather than pass as CSV.
void ConvertToCsv(std::string& path);

}  // namespace av
