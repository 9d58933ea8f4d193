// ConvertToCsv: the one entry of every import. A chosen or dropped supplier
// file is turned into the CSV file the field assignment and the import read:
// a DATANORM file (its extension is a number, as in DATANORM.001) and a
// workbook (by its extension) are converted; any other file is taken as CSV.
//
// Main thread (it runs the conversion synchronously).
#pragma once

#include <string>

namespace av {

// True when the file's extension (without its dot, at most its first five
// characters) reads as an integer.
bool IsDataNormFile(const std::string& path);

// Replaces path by the CSV file to import. A DATANORM file whose conversion
// fails keeps its own path (it is then offered as if it were CSV). A
// workbook that cannot be read throws av::Exception: no import starts.
void ConvertToCsv(std::string& path);

}  // namespace av
