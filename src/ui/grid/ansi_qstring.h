// Windows-1252 cell text of the core as QString, with a fast path for ASCII:
// the grid converts every visible cell on every paint. (The other direction
// is ui/text_convert.h's ToAnsi.) Pure; any thread.
#pragma once

#include <QString>
#include <string_view>

#include "common/code_page.h"

namespace av::ui {

inline QString AnsiToQString(std::string_view ansi) {
  // ASCII, by far the most common cell text, needs no table.
  bool ascii = true;
  for (const char c : ansi) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii) return QString::fromLatin1(ansi.data(), static_cast<qsizetype>(ansi.size()));
  return QString::fromStdU16String(AnsiToUtf16(ansi));
}

}  // namespace av::ui
