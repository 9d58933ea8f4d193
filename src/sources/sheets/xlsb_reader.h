// Reads the first worksheet of an Excel binary workbook (xlsb, MS-XLSB): the
// package relations lead to workbook.bin and its first sheet; shared
// strings, cell styles with their number formats and the 1904 date flag are
// read first, then the sheet's records are streamed. Cells become text by
// the same rules as in xlsx workbooks (numbers in a date format are dates).
// Every length comes from the file and is checked against the bytes really
// present. Any thread, one call at a time per object.
#pragma once

#include <string_view>

#include "sources/sheets/sheet_reader.h"

namespace av {

class XlsbReader : public SheetReader {
 public:
  bool SupportsFile(const std::string& path) const override;
  void Read(const std::string& path, SheetSink& sink,
            const SheetReadOptions& options) const override;
  // The same for a workbook already in memory.
  void ReadBytes(std::string_view bytes, SheetSink& sink, const SheetReadOptions& options) const;
};

}  // namespace av
