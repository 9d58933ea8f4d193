// Helpers for node captions, which are UTF-16 while the rest of the core
// speaks Windows-1252: the byte forms the tree file and the clipboard use,
// conversion for terminal output, trimming and letter case. Pure functions;
// any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/code_page.h"  // Utf16ToUtf8 for captions

namespace av {

// UTF-16LE bytes of the text, appended to out.
void AppendUtf16Le(std::string& out, std::u16string_view text);
// The UTF-16 units of little-endian bytes; an odd last byte is ignored.
std::u16string Utf16FromLe(std::string_view bytes);

// Without the characters up to U+0020 (blanks, control characters) at both
// ends, as the name dialog trims.
std::u16string TrimCaption(std::u16string_view text);

// Letter case of one character: through the Windows-1252 case tables when
// the character has a Windows-1252 byte; other characters stay.
char16_t CaptionLower(char16_t c);
char16_t CaptionUpper(char16_t c);
std::u16string CaptionUpperCase(std::u16string_view text);

// Whether text begins with prefix, ignoring case.
bool CaptionStartsWith(std::u16string_view text, std::u16string_view prefix);

// The non-empty lines of a text; a line ends at CR, LF or NUL.
std::vector<std::u16string> CaptionLines(std::u16string_view text);

}  // namespace av
