/*
 * Converts node captions between UTF-16 and little-endian bytes, and trims, cases and splits them.
 * Letter case goes through the Windows-1252 tables of the code page helpers: a character is mapped
 * to its byte, converted, and mapped back. Characters with no such byte pass through unchanged.
 */
#include "tree/caption_text.h"

#include "common/code_page.h"

namespace av {

void AppendUtf16Le(std::string& out, std::u16string_view text) {
  const std::size_t start = out.size();
  // The output is grown once and then written in place, low byte first, two bytes per unit.
  out.resize(start + text.size() * 2);
  char* bytes = out.data() + start;
  for (char16_t unit : text) {
    *bytes++ = static_cast<char>(unit & 0xFF);
    *bytes++ = static_cast<char>(unit >> 8);
  }
}

std::u16string Utf16FromLe(std::string_view bytes) {
  // Integer halving drops an odd trailing byte: 5 bytes give 2 units.
  std::u16string text(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                    (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  }
  return text;
}

std::u16string TrimCaption(std::u16string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && text[begin] <= u' ') ++begin;
  while (end > begin && text[end - 1] <= u' ') --end;
  return std::u16string(text.substr(begin, end - begin));
}

namespace {

char16_t ThroughTable(char16_t c, unsigned char (*convert)(unsigned char)) {
  // A negative result means the character has no Windows-1252 byte. Such a character is returned
  // as it is instead of going through the table.
  const int byte = CodePointToAnsi(c);
  if (byte < 0) return c;
  return static_cast<char16_t>(AnsiToCodePoint(convert(static_cast<unsigned char>(byte))));
}

}  // namespace

char16_t CaptionLower(char16_t c) {
  return ThroughTable(c, AnsiLower);
}

char16_t CaptionUpper(char16_t c) {
  return ThroughTable(c, AnsiUpper);
}

std::u16string CaptionUpperCase(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = CaptionUpper(c);
  return out;
}

bool CaptionStartsWith(std::u16string_view text, std::u16string_view prefix) {
  if (prefix.size() > text.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (CaptionUpper(text[i]) != CaptionUpper(prefix[i])) return false;
  }
  return true;
}

std::vector<std::u16string> CaptionLines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    // The end of the text closes the last line. The i > start check skips empty pieces, so
    // "a\r\nb" gives ["a", "b"] and not an empty middle line.
    if (i == text.size() || text[i] == u'\r' || text[i] == u'\n' || text[i] == u'\0') {
      if (i > start) lines.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return lines;
}

}  // namespace av
