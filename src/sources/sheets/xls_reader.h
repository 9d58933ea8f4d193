// Reads the first worksheet of an Excel 97-2003 (BIFF8) or Excel 5.0/95
// (BIFF5) workbook. libfreexl decodes the sheet's strings and numbers; our
// own pass over the records (xls_workbook_scan.h) adds cached formula
// results, booleans, errors and dates, and refuses passwords and oversized
// sheets before the library allocates for them. A file that is really an
// xlsx or xlsb workbook under an .xls name is read as what it is. Any thread,
// one call at a time per object.
#pragma once

#include "sources/sheets/sheet_reader.h"

namespace av {

class XlsReader : public SheetReader {
 public:
  bool SupportsFile(const std::string& path) const override;
  void Read(const std::string& path, SheetSink& sink,
            const SheetReadOptions& options) const override;
};

}  // namespace av
