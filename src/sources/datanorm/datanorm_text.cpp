#include "sources/datanorm/datanorm_text.h"

#include <bit>
#include <cstring>

#include "common/code_page.h"
#include "common/number_format.h"

namespace av::datanorm {
namespace {

bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Eight bytes at a time: the bytes of a word are found by their high bit in
// a mask. The carry-free form gives exact masks (no false hits next to a hit).
constexpr bool kWordScan = std::endian::native == std::endian::little;
constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;

std::uint64_t Load(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

// High bit of each byte of word that equals c.
std::uint64_t BytesEqual(std::uint64_t word, unsigned char c) {
  const std::uint64_t x = word ^ (0x0101010101010101ull * c);
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// High bit of each byte of word below n (n at most 128).
std::uint64_t BytesBelow(std::uint64_t word, unsigned char n) {
  const std::uint64_t at_least = (word & kLow7) + 0x0101010101010101ull * (0x80u - n);
  return ~(at_least | word) & ~kLow7;
}

// The first position in [p, end) that may hold a byte TidyLongText acts on
// (CR, LF, "." or ","): those, and any other control character.
const char* NextTidyCandidate(const char* p, const char* end) {
  if constexpr (kWordScan) {
    while (end - p >= 8) {
      const std::uint64_t word = Load(p);
      // "," is 0x2C and "." 0x2E: one test with bit 1 masked out.
      const std::uint64_t found =
          BytesBelow(word, 0x10) | BytesEqual(word & ~0x0202020202020202ull, 0x2C);
      if (found) return p + std::countr_zero(found) / 8;
      p += 8;
    }
  }
  while (p < end && static_cast<unsigned char>(*p) >= 0x10 && *p != '.' && *p != ',') ++p;
  return p;
}

// The first position r in [q, end) with *r == '<' or a blank after a blank
// (r[-1] is read, so q must be past the text's first byte or the caller
// must accept that the byte before q counts).
const char* NextCleanStop(const char* q, const char* end) {
  if constexpr (kWordScan) {
    while (end - q >= 8) {
      const std::uint64_t word = Load(q);
      const std::uint64_t blanks = BytesEqual(word, ' ');
      const std::uint64_t before = (blanks << 8) | (q[-1] == ' ' ? 0x80u : 0u);
      const std::uint64_t stop = BytesEqual(word, '<') | (blanks & before);
      if (stop) return q + std::countr_zero(stop) / 8;
      q += 8;
    }
  }
  while (q < end && *q != '<' && !(*q == ' ' && q[-1] == ' ')) ++q;
  return q;
}

const std::array<unsigned char, 256>& OemTable() {
  static const std::array<unsigned char, 256> table = [] {
    std::string all(256, '\0');
    for (int b = 0; b < 256; ++b) all[static_cast<std::size_t>(b)] = static_cast<char>(b);
    const std::string ansi = OemToAnsi(all);
    std::array<unsigned char, 256> t{};
    for (std::size_t b = 0; b < 256; ++b) t[b] = static_cast<unsigned char>(ansi[b]);
    return t;
  }();
  return table;
}

// The first byte at or after p that is not ASCII, or end; eight bytes at a
// time, since most of a file is ASCII.
const char* FindNonAscii(const char* p, const char* end) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if (word & kHighBits) break;
    p += 8;
  }
  while (p < end && static_cast<unsigned char>(*p) < 0x80) ++p;
  return p;
}

// IsValidUtf8 of the whole text, checking only its runs of non-ASCII bytes:
// a multi-byte sequence holds no ASCII byte, so the text is valid exactly when
// each run is.
bool IsValidUtf8Text(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  for (;;) {
    p = FindNonAscii(p, end);
    if (p == end) return true;
    const char* run_end = p;
    while (run_end < end && static_cast<unsigned char>(*run_end) >= 0x80) ++run_end;
    if (!IsValidUtf8(std::string_view(p, static_cast<std::size_t>(run_end - p)))) return false;
    p = run_end;
  }
}

// Powers of ten as text: index n holds 10^n.
constexpr std::string_view kPowersOfTen[] = {"1",
                                             "10",
                                             "100",
                                             "1000",
                                             "10000",
                                             "100000",
                                             "1000000",
                                             "10000000",
                                             "100000000",
                                             "1000000000",
                                             "10000000000",
                                             "100000000000",
                                             "1000000000000",
                                             "10000000000000",
                                             "100000000000000",
                                             "1000000000000000",
                                             "10000000000000000",
                                             "100000000000000000",
                                             "1000000000000000000"};

bool StartsUpperOrDigit(std::string_view text) {
  if (text.empty()) return false;
  const auto c = static_cast<unsigned char>(text.front());
  return IsDigit(static_cast<char>(c)) || AnsiLower(c) != c;
}

}  // namespace

FileText::FileText(std::string_view bytes, bool oem) : bytes_(bytes) {
  const char* const end = bytes.data() + bytes.size();
  if (FindNonAscii(bytes.data(), end) == end) return;
  if (IsValidUtf8Text(bytes)) {
    storage_ = Utf8ToAnsi(bytes);
    bytes_ = storage_;
  } else if (oem) {
    table_ = &OemTable();
  }
}

std::string_view FileText::Decode(std::string_view raw, std::string& scratch) const {
  if (!table_) return raw;
  scratch.clear();
  AppendDecoded(scratch, raw);
  return scratch;
}

void FileText::AppendDecoded(std::string& out, std::string_view raw) const {
  if (!table_) {
    out += raw;
    return;
  }
  const std::size_t at = out.size();
  out.resize(at + raw.size());
  char* o = out.data() + at;
  const char* p = raw.data();
  const char* const end = p + raw.size();
  const auto& table = *table_;
  // ASCII maps to itself: eight bytes at a time while there is nothing else.
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if (word & 0x8080808080808080ull) {
      for (int i = 0; i < 8; ++i) o[i] = static_cast<char>(table[static_cast<unsigned char>(p[i])]);
    } else {
      std::memcpy(o, p, 8);
    }
    p += 8;
    o += 8;
  }
  while (p < end) *o++ = static_cast<char>(table[static_cast<unsigned char>(*p++)]);
}

const char* NextLine(const char* p, const char* end, std::string_view& line) {
  // Supplier files end lines with CR LF or LF: find the LF fast, then look
  // for a lone CR inside the line.
  const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
  const char* line_end = lf ? static_cast<const char*>(lf) : end;
  const char* content_end = line_end;
  if (content_end > p && content_end[-1] == '\r' && lf) --content_end;
  const void* cr = std::memchr(p, '\r', static_cast<std::size_t>(content_end - p));
  if (cr) {
    const char* c = static_cast<const char*>(cr);
    line = std::string_view(p, static_cast<std::size_t>(c - p));
    p = c + 1;
    if (p < end && *p == '\n') ++p;
    return p;
  }
  line = std::string_view(p, static_cast<std::size_t>(content_end - p));
  return line_end < end ? line_end + 1 : end;
}

std::string_view LineAt(std::string_view text, std::uint64_t offset) {
  std::string_view line;
  if (offset < text.size()) NextLine(text.data() + offset, text.data() + text.size(), line);
  return line;
}

void Fields::Split(std::string_view line) {
  fields_.clear();
  // Fields are short: separators are found eight bytes at a time rather
  // than by a library search per field.
  const char* start = line.data();
  const char* p = start;
  const char* const end = start + line.size();
  if constexpr (kWordScan) {
    for (; end - p >= 8; p += 8) {
      for (std::uint64_t found = BytesEqual(Load(p), ';'); found; found &= found - 1) {
        const char* const sep = p + std::countr_zero(found) / 8;
        fields_.emplace_back(start, static_cast<std::size_t>(sep - start));
        start = sep + 1;
      }
    }
  }
  for (; p < end; ++p) {
    if (*p == ';') {
      fields_.emplace_back(start, static_cast<std::size_t>(p - start));
      start = p + 1;
    }
  }
  if (start < end) fields_.emplace_back(start, static_cast<std::size_t>(end - start));
}

std::string_view FieldAt(std::string_view line, std::size_t n) {
  const char* p = line.data();
  const char* const end = p + line.size();
  for (; n > 0 && p < end; ++p) {
    if (*p == ';') --n;
  }
  if (n > 0 || p == end) return {};
  const char* q = p;
  while (q < end && *q != ';') ++q;
  return std::string_view(p, static_cast<std::size_t>(q - p));
}

std::int64_t IntOf(std::string_view field, std::int64_t fallback) {
  std::int64_t value = 0;
  return TryTextToInt(field, value) ? value : fallback;
}

std::string FormattedPrice(std::string_view field) {
  if (field.empty() || field.size() > 20) return {};
  const char sep = CurrentNumberFormat().decimal_separator;
  std::string out;
  if (field.size() == 1) {
    out += sep;
    out += '0';
    out += field;
  } else {
    out += field.substr(0, field.size() - 2);
    out += sep;
    out += field.substr(field.size() - 2);
  }
  return out;
}

std::string_view PriceUnitTextV4(std::string_view field) {
  const std::int64_t code = IntOf(field, -1);
  // Code 4 stands for 1000 like code 3, and the codes above it lag one
  // power behind: the table as existing price lists were converted with.
  if (code >= 1 && code <= 3) return kPowersOfTen[code];
  if (code >= 4 && code <= 9) return kPowersOfTen[code - 1];
  return kPowersOfTen[0];
}

// Version 5 files carry 1 for a price per piece: 1-4 are codes for 1 to
// 1000, a literal power of ten is that quantity, anything else means 1.
std::string_view PriceUnitTextV5(std::string_view field) {
  std::int64_t value = IntOf(field, 0);
  if (value >= 1 && value <= 4) return kPowersOfTen[value - 1];
  int exponent = 0;
  while (value >= 10 && value % 10 == 0) {
    value /= 10;
    ++exponent;
  }
  return value == 1 ? kPowersOfTen[exponent] : kPowersOfTen[0];
}

std::string PriceUnitV4(std::string_view field) {
  return std::string(PriceUnitTextV4(field));
}

std::string PriceUnitV5(std::string_view field) {
  return std::string(PriceUnitTextV5(field));
}

void TidyLongTextTo(std::string_view text, std::string& out) {
  out.clear();
  if (text.empty()) return;
  // Every byte becomes at most two ("." -> ". ", CR LF -> "<br>").
  out.resize(text.size() * 2 + 1);
  char* const begin = out.data();
  char* o = begin;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    // Most bytes pass unchanged: copy them in runs.
    const char* const run = p;
    p = NextTidyCandidate(p, end);
    std::memcpy(o, run, static_cast<std::size_t>(p - run));
    o += p - run;
    if (p == end) break;
    const char c = *p;
    if (c == '\r') {
      if (p + 1 < end && p[1] == '\n') {
        std::memcpy(o, "<br>", 4);
        o += 4;
        p += 2;
        continue;
      }
      *o++ = ' ';
    } else if (c == '.' || c == ',') {
      *o++ = c;
      // A separator inside a number ("3,5", "10.000") keeps its digits together.
      const bool in_number = p > text.data() && IsDigit(p[-1]) && p + 1 < end && IsDigit(p[1]);
      if (!in_number) *o++ = ' ';
    } else if (c != '\n') {  // LF joins the lines
      *o++ = c;
    }
    ++p;
  }
  if (o > begin) *begin = static_cast<char>(AnsiUpper(static_cast<unsigned char>(*begin)));
  // Trimmed, and ended by a full stop.
  const char* first = begin;
  while (first < o && IsBlank(*first)) ++first;
  while (o > first && IsBlank(o[-1])) --o;
  const std::size_t length = static_cast<std::size_t>(o - first);
  if (first > begin) std::memmove(begin, first, length);
  out.resize(length);
  if (out.empty() || out.back() != '.') out += '.';
}

std::string TidyLongText(std::string_view text) {
  std::string out;
  TidyLongTextTo(text, out);
  return out;
}

void CleanTextTo(std::string_view text, std::string& out) {
  out.resize(text.size());
  char* const begin = out.data();
  char* o = begin;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    if (*p == '<') {
      const std::string_view rest(p, static_cast<std::size_t>(end - p));
      if (rest.substr(0, 3) == "<b>") {
        p += 3;
        continue;
      }
      if (rest.substr(0, 4) == "</b>" || rest.substr(0, 4) == "<br>") {
        p += 4;
        continue;
      }
    }
    if (*p == ' ' && o > begin && o[-1] == ' ') {
      ++p;
      continue;
    }
    // The bytes up to the next "<" or second blank in a row pass unchanged.
    const char* const q = NextCleanStop(p + 1, end);
    std::memcpy(o, p, static_cast<std::size_t>(q - p));
    o += q - p;
    p = q;
  }
  out.resize(static_cast<std::size_t>(o - begin));
}

std::string CleanText(std::string_view text) {
  std::string out;
  CleanTextTo(text, out);
  return out;
}

bool NeedsCleaning(std::string_view text) {
  if (text.empty()) return false;
  if (text[0] == '<') return true;
  return NextCleanStop(text.data() + 1, text.data() + text.size()) != text.data() + text.size();
}

// A line beginning with "-" starts a new line; a line ending in "-" joins the
// next line's word (the hyphen stays before a capital or a digit:
// "PC-Software"); any other line ends with a CR that becomes a blank.
void AppendMarkedLine(std::string& out, std::string_view line, std::string_view next) {
  line = TrimView(line);
  if (line.empty()) return;
  if (line.front() == '-') out += "\r\n";
  if (line.back() == '-' && line.size() > 1) {
    if (StartsUpperOrDigit(TrimView(next))) {
      out += line;
    } else {
      out += line.substr(0, line.size() - 1);
    }
    out += '\n';
    return;
  }
  out += line;
  out += '\r';
}

void AppendCsvValue(std::string& out, std::string_view value) {
  if (value.find('"') == std::string_view::npos) {
    const std::size_t at = out.size();
    out.resize(at + value.size() + 2);
    char* o = out.data() + at;
    *o = '"';
    if (!value.empty()) std::memcpy(o + 1, value.data(), value.size());
    o[value.size() + 1] = '"';
    return;
  }
  out += '"';
  for (;;) {
    const std::size_t quote = value.find('"');
    if (quote == std::string_view::npos) break;
    out.append(value.data(), quote + 1);
    out += '"';
    value.remove_prefix(quote + 1);
  }
  out += value;
  out += '"';
}

}  // namespace av::datanorm
