/*
 * Converts between Windows-1252 byte strings and QString in both directions, going through a
 * UTF-16 buffer from the code-page routines.
 */
#include "ui/text_convert.h"

#include "common/code_page.h"

namespace av::ui {

QString FromAnsi(std::string_view ansi) {
  const std::u16string utf16 = AnsiToUtf16(ansi);
  return QString::fromUtf16(utf16.data(), static_cast<qsizetype>(utf16.size()));
}

std::string ToAnsi(const QString& text) {
  // The length is in UTF-16 code units, so it matches the view over utf16().
  return Utf16ToAnsi(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                         static_cast<std::size_t>(text.size())));
}

}  // namespace av::ui
