// Reads the first worksheet of an Office Open XML workbook (xlsx, xlsm, xltx,
// xltm): the package relations lead to the workbook and its first sheet; the
// sheet's XML is streamed, shared strings, inline strings, numbers,
// booleans, errors and cached formula results are decoded, and numbers whose
// cell format is a date format become dates. Any thread, one call at a time
// per object.
#pragma once

#include "sources/sheets/sheet_reader.h"

namespace av {

class XlsxReader : public SheetReader {
 public:
  bool SupportsFile(const std::string& path) const override;
  void Read(const std::string& path, SheetSink& sink,
            const SheetReadOptions& options) const override;
};

// Whether a number format code shows a date or time: a d, m, y, h or s
// outside quoted text, brackets and escaped characters. Built-in ids
// 14-22 and 45-47 are date formats whatever their code.
bool IsDateFormatCode(std::string_view code);
bool IsBuiltInDateFormat(int id);

}  // namespace av
