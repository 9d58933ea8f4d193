// The case-insensitive word search of the scanners: a Boyer-Moore-Horspool
// search through the Windows-1252 upper-case table, for Windows-1252 text
// (ContainsText, the filter's check of decoded values), and the same search
// over the raw bytes of record files, where non-ASCII text is stored as
// UTF-8 (the filter's byte pass).
//
// The byte pass folds more than the upper-case table alone would: folding
// UTF-8 byte by byte leaves "ö" (C3 B6) and "Ö" (C3 96) apart, so a search
// for "öl" would never reach the check that accepts "Öl", and German nouns
// begin with capital umlauts. FoldUtf8ByteAt therefore also maps the
// two-byte UTF-8 form of every Windows-1252 letter that has a case pair
// (ä/Ä, é/É, š/Š, œ/Œ, ž/Ž, ÿ/Ÿ ...) to the form of its upper-case letter.
// Whatever ContainsText finds in a value, the byte pass finds in the value's
// stored bytes.
//
// Pure functions; callable from any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/code_page.h"

namespace av {

// Entry [folded byte] = how far the word may move when that byte lies under
// its last byte.
using ShiftTable = std::array<std::uint32_t, 256>;

// The upper-case table the search folds through: AnsiUpperTable.
inline const std::array<unsigned char, 256>& NoCaseUpperTable() {
  return AnsiUpperTable();
}

// Horspool's table for a word compared through the upper-case table: every
// entry n, then entry [upper(word[i])] = n - 1 - i for i from 0 to n - 2.
// Throws av::Exception "BufferLen is 0" for an empty word.
void BuildShiftTableNoCase(std::string_view word, ShiftTable& table);

// The start of the first place in range where word occurs, both compared
// through the upper-case table; npos when there is none (or word is empty).
// table must be BuildShiftTableNoCase(word).
std::size_t FindNoCase(std::string_view range, std::string_view word, const ShiftTable& table);

// False when either is empty; else whether word occurs in text ignoring case.
bool ContainsText(std::string_view text, std::string_view word);

// --- the byte pass over UTF-8 bytes --------------------------------------------

// The byte at i of bytes as the byte pass compares it: a continuation byte
// after C3 or C5 that completes a lower-case letter of a case pair becomes
// the byte of its upper-case letter (and C3 before BF, "ÿ", becomes C5, the
// lead byte of "Ÿ"); then the byte goes through the upper-case table. Only
// the neighbours inside bytes are looked at. Hot loops pass the table.
inline unsigned char FoldUtf8ByteAt(const std::array<unsigned char, 256>& upper,
                                    const unsigned char* bytes, std::size_t size, std::size_t i) {
  unsigned char b = bytes[i];
  if (b >= 0x80) {
    if (b < 0xC0) {
      if (i > 0) {
        const unsigned char lead = bytes[i - 1];
        if (lead == 0xC3) {
          if (b >= 0xA0 && b <= 0xBE && b != 0xB7) {
            b = static_cast<unsigned char>(b - 0x20);  // à..þ -> À..Þ (not ÷)
          } else if (b == 0xBF) {
            b = 0xB8;  // ÿ (C3 BF) -> Ÿ (C5 B8)
          }
        } else if (lead == 0xC5 && (b == 0xA1 || b == 0x93 || b == 0xBE)) {
          b = static_cast<unsigned char>(b - 1);  // š œ ž -> Š Œ Ž
        }
      }
    } else if (b == 0xC3 && i + 1 < size && bytes[i + 1] == 0xBF) {
      b = 0xC5;
    }
  }
  return upper[b];
}
inline unsigned char FoldUtf8ByteAt(const unsigned char* bytes, std::size_t size, std::size_t i) {
  return FoldUtf8ByteAt(NoCaseUpperTable(), bytes, size, i);
}

// Every byte of bytes folded as above.
std::string FoldUtf8(std::string_view bytes);

// A word of the byte pass: its folded bytes and their Horspool table.
struct TBMRec {
  std::string folded;
  ShiftTable shift;
};

// The record for a raw (UTF-8) word; throws "BufferLen is 0" when it is
// empty.
TBMRec MakeUtf8WordRec(std::string_view raw_word);

// The first p >= from with p + n <= data.size() at which the folded bytes of
// data equal rec.folded (n its length), folding with the neighbours inside
// data; npos when there is none.
std::size_t FindNoCaseUtf8(std::string_view data, const TBMRec& rec, std::size_t from = 0);

}  // namespace av
