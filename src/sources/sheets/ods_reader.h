// Reads the first table of an OpenDocument spreadsheet (ods): content.xml is
// streamed, each table cell becomes text by its office:value-type (float,
// percentage, currency, date, time, boolean, string), repeated rows and
// columns are expanded within the cell bound (trailing empty repeats cost
// nothing), covered cells of merged ranges are empty. Any thread, one call
// at a time per object.
#pragma once

#include "sources/sheets/sheet_reader.h"

namespace av {

class OdsReader : public SheetReader {
 public:
  bool SupportsFile(const std::string& path) const override;
  void Read(const std::string& path, SheetSink& sink,
            const SheetReadOptions& options) const override;
};

}  // namespace av
