// Code pages and letter case of the core's text. Text inside the core is
// Windows-1252 ("ANSI"); UTF-8 appears only at file boundaries, UTF-16 only on
// the host pipe, and DATANORM files come in the OEM code page 850. Everything
// here works from our own tables, independent of any C locale, so results are
// the same on every machine.
//
// Case rules: "ignoring case" means equal through the Windows-1252 upper-case
// table (AnsiUpperTable). Sorted text uses AnsiCompareText, an order a German
// reader expects (umlauts with their base letter).
//
// All functions are pure and may be called from any thread.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace av {

// --- Windows-1252 <-> Unicode ---------------------------------------------

// The Unicode code point of a Windows-1252 byte. The five bytes the code page
// leaves undefined (0x81 0x8D 0x8F 0x90 0x9D) map to the code point of the same
// value, so every byte survives a round trip.
char32_t AnsiToCodePoint(unsigned char byte);
// The Windows-1252 byte of a code point, or -1 when the code page has none.
int CodePointToAnsi(char32_t code_point);

std::string AnsiToUtf8(std::string_view ansi);
// Code points without a Windows-1252 byte become "?"; so does each byte of an
// invalid UTF-8 sequence. A code point beyond the 16-bit range becomes one "?".
std::string Utf8ToAnsi(std::string_view utf8);
std::u16string AnsiToUtf16(std::string_view ansi);
// A surrogate pair becomes one "?", as does a lone surrogate.
std::string Utf16ToAnsi(std::u16string_view utf16);

// UTF-8 and UTF-16 of each other, for the edges that speak Unicode (the
// host pipe, tree captions, the terminal). A lone surrogate and each byte
// of an invalid UTF-8 sequence become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);
std::u16string Utf8ToUtf16(std::string_view utf8);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// --- OEM code page ---------------------------------------------------------

// Code page 850 (the OEM code page of German systems) to Windows-1252. Bytes
// 0-127 are unchanged; characters Windows-1252 lacks (box drawing, dotless i,
// double low line ...) become "?".
std::string OemToAnsi(std::string_view cp850);

// --- letter case -------------------------------------------------------------

// Windows-1252 upper case: a-z to A-Z, 224-254 except 247 to 192-222, 255 to
// 159, 154 to 138, 156 to 140, 158 to 142. Everything else (223 sharp s, 181
// micro sign) stays.
const std::array<unsigned char, 256>& AnsiUpperTable();
// The inverse of the pairs above.
const std::array<unsigned char, 256>& AnsiLowerTable();

inline unsigned char AnsiUpper(unsigned char c) {
  return AnsiUpperTable()[c];
}
inline unsigned char AnsiLower(unsigned char c) {
  return AnsiLowerTable()[c];
}
std::string AnsiUpperCase(std::string_view text);
std::string AnsiLowerCase(std::string_view text);

// --- comparison ignoring case ---------------------------------------------

// Equal through the upper-case table.
bool AnsiSameText(std::string_view a, std::string_view b);

// Negative, 0 or positive; 0 exactly when AnsiSameText(a, b). Primary order:
// control characters, blanks, punctuation and symbols, digits, letters; case
// is folded and accented letters sort with their base letter (a with ä, s with
// ß). A proper prefix comes first. Texts that tie on that are ordered by their
// upper-cased bytes, so the order is total. Allocation-free; sorting hot path.
int AnsiCompareText(std::string_view a, std::string_view b);

// The position of the first occurrence of `needle` at or after `from`,
// compared through the upper-case table; npos when there is none. An empty
// needle is found at `from` when `from` <= haystack.size(), as with
// std::string::find.
std::size_t AnsiFindText(std::string_view haystack, std::string_view needle, std::size_t from = 0);
inline bool AnsiContainsText(std::string_view haystack, std::string_view needle) {
  return AnsiFindText(haystack, needle) != std::string_view::npos;
}
// Every occurrence of `from` (ignoring case, left to right, not overlapping)
// replaced by `to`. An empty `from` leaves the text unchanged.
std::string AnsiReplaceText(std::string_view text, std::string_view from, std::string_view to);

}  // namespace av
