/*
 * Case-insensitive Boyer-Moore-Horspool search in two forms: bytes compared through the upper-case
 * table, and UTF-8 bytes folded with their neighbours by FoldUtf8ByteAt. Each form builds a shift
 * table from the word once, then slides the word along the text, comparing from its last byte.
 */
#include "engine/no_case_search.h"

#include "common/error.h"

namespace av {
namespace {

const unsigned char* Bytes(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace

void BuildShiftTableNoCase(std::string_view word, ShiftTable& table) {
  if (word.empty()) throw Exception("BufferLen is 0");
  const auto& upper = NoCaseUpperTable();
  const auto n = static_cast<std::uint32_t>(word.size());
  table.fill(n);
  for (std::uint32_t i = 0; i + 1 < n; ++i) {
    // Later positions overwrite earlier ones, so a repeated byte keeps its smallest distance, and
    // leaving out the last byte keeps every entry at least 1. For "abca": A=3, B=2, C=1, every
    // other byte 4.
    table[upper[static_cast<unsigned char>(word[i])]] = n - 1 - i;
  }
}

std::size_t FindNoCase(std::string_view range, std::string_view word, const ShiftTable& table) {
  const std::size_t n = word.size();
  if (n == 0 || n > range.size()) return std::string_view::npos;
  const auto& upper = NoCaseUpperTable();
  const unsigned char* r = Bytes(range);
  const unsigned char* w = Bytes(word);
  const std::size_t last_start = range.size() - n;
  for (std::size_t pos = 0; pos <= last_start;) {
    std::size_t j = n - 1;
    while (upper[r[pos + j]] == upper[w[j]]) {
      if (j == 0) return pos;
      --j;
    }
    // The shift always comes from the folded range byte under the word's last position, so the
    // table must be built from this same word.
    pos += table[upper[r[pos + n - 1]]];
  }
  return std::string_view::npos;
}

bool ContainsText(std::string_view text, std::string_view word) {
  // Checked first because BuildShiftTableNoCase throws on an empty word.
  if (text.empty() || word.empty()) return false;
  ShiftTable table;
  BuildShiftTableNoCase(word, table);
  return FindNoCase(text, word, table) != std::string_view::npos;
}

std::string FoldUtf8(std::string_view bytes) {
  const auto& upper = NoCaseUpperTable();
  std::string out(bytes.size(), '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out[i] = static_cast<char>(FoldUtf8ByteAt(upper, Bytes(bytes), bytes.size(), i));
  }
  return out;
}

TBMRec MakeUtf8WordRec(std::string_view raw_word) {
  if (raw_word.empty()) throw Exception("BufferLen is 0");
  TBMRec rec;
  rec.folded = FoldUtf8(raw_word);
  // The folded bytes are already upper case; the table indexes them as they
  // are, and the upper-case table maps its own results to themselves.
  const auto n = static_cast<std::uint32_t>(rec.folded.size());
  rec.shift.fill(n);
  for (std::uint32_t i = 0; i + 1 < n; ++i) {
    rec.shift[static_cast<unsigned char>(rec.folded[i])] = n - 1 - i;
  }
  return rec;
}

std::size_t FindNoCaseUtf8(std::string_view data, const TBMRec& rec, std::size_t from) {
  const std::size_t n = rec.folded.size();
  const std::size_t size = data.size();
  // The test n > size - from runs only once from <= size is known, so the subtraction cannot wrap.
  if (n == 0 || from > size || n > size - from) return std::string_view::npos;
  const auto& upper = NoCaseUpperTable();
  const unsigned char* d = Bytes(data);
  const unsigned char* w = Bytes(rec.folded);
  const std::size_t last_start = size - n;
  for (std::size_t pos = from; pos <= last_start;) {
    // Data bytes are folded with their neighbours in data, not in the window, so the byte before
    // pos can decide how the window's first byte folds.
    const unsigned char last = FoldUtf8ByteAt(upper, d, size, pos + n - 1);
    if (last == w[n - 1]) {
      std::size_t j = n - 1;
      while (j > 0 && FoldUtf8ByteAt(upper, d, size, pos + j - 1) == w[j - 1]) --j;
      if (j == 0) return pos;
    }
    pos += rec.shift[last];
  }
  return std::string_view::npos;
}

}  // namespace av
