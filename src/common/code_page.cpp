/*
 * Converts text between Windows-1252, UTF-8, UTF-16 and code page 850, and folds case, compares
 * and searches Windows-1252 text, all from tables built at compile time. The constexpr builders
 * fill 256-entry arrays once, and static_asserts check that the sort weights cover every byte and
 * agree with the upper-case table. Conversions go one code point at a time: CodePointOf and AnsiOf
 * for Windows-1252, DecodeUtf8 and AppendUtf8 for UTF-8. The case-insensitive functions read
 * kUpper. AnsiCompareText reads kWeight first and uses kUpper only to break ties.
 */
#include "common/code_page.h"

#include <algorithm>
#include <initializer_list>

namespace av {
namespace {

// Unicode of the Windows-1252 bytes 0x80-0x9F; the rest of the code page is
// Latin-1. The five undefined bytes keep their own value (see the header).
constexpr char16_t kAnsi80To9F[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Unicode of the code page 850 bytes 0x80-0xFF.
constexpr char16_t kOem850High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80-87
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88-8F
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90-97
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98-9F
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0-A7
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8-AF
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0-B7
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8-BF
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0-C7
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8-CF
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0-D7
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8-DF
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0-E7
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8-EF
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0-F7
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8-FF
};

// Only 0x80-0x9F need the table; every other byte has the code point of its own value, so 0xE9
// gives U+00E9.
constexpr char32_t CodePointOf(unsigned char byte) {
  return byte >= 0x80 && byte <= 0x9F ? kAnsi80To9F[byte - 0x80] : char32_t{byte};
}

// Inverse of CodePointOf: code points below 0x80 and 0xA0-0xFF map to themselves. Anything else,
// code points 0x80-0x9F included, comes only from a linear search of the 32-entry table, so such a
// code point gets a byte only when the table holds it.
constexpr int AnsiOf(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i) {
    if (kAnsi80To9F[i] == cp) return 0x80 + i;
  }
  return -1;
}

// Maps each code page 850 byte to a Windows-1252 byte by way of its code point. The high half goes
// through kOem850High and AnsiOf, and a code point AnsiOf rejects with -1 becomes '?'; the low
// half is copied unchanged.
constexpr std::array<unsigned char, 256> MakeOemToAnsiTable() {
  std::array<unsigned char, 256> table{};
  for (int b = 0; b < 128; ++b) table[b] = static_cast<unsigned char>(b);
  for (int b = 128; b < 256; ++b) {
    const int ansi = AnsiOf(kOem850High[b - 128]);
    table[b] = static_cast<unsigned char>(ansi < 0 ? '?' : ansi);
  }
  return table;
}

// Starts from identity, then subtracts 32 from each mapped byte: 'a' (97) becomes 65 and 224
// becomes 192. 247 is skipped within 224-254, and the four remaining pairs are set by hand because
// they do not lie 32 apart.
constexpr std::array<unsigned char, 256> MakeUpperTable() {
  std::array<unsigned char, 256> table{};
  for (int b = 0; b < 256; ++b) table[b] = static_cast<unsigned char>(b);
  for (int b = 'a'; b <= 'z'; ++b) table[b] = static_cast<unsigned char>(b - 32);
  for (int b = 224; b <= 254; ++b) {
    if (b != 247) table[b] = static_cast<unsigned char>(b - 32);
  }
  table[255] = 159;
  table[154] = 138;
  table[156] = 140;
  table[158] = 142;
  return table;
}

// Inverts up: for every byte b whose upper case differs, table[up[b]] = b, so 65 gets 97 back. If
// two bytes shared one upper case, the higher byte would win, since the loop runs upward.
constexpr std::array<unsigned char, 256> MakeLowerTable(const std::array<unsigned char, 256>& up) {
  std::array<unsigned char, 256> table{};
  for (int b = 0; b < 256; ++b) table[b] = static_cast<unsigned char>(b);
  for (int b = 0; b < 256; ++b) {
    if (up[b] != b) table[up[b]] = static_cast<unsigned char>(b);
  }
  return table;
}

// Primary sort weights for AnsiCompareText. Weights are handed out in
// ascending order; bytes in one group share a weight. A byte and its upper
// case always share a group, so equal text (ignoring case) has equal weights.
class WeightBuilder {
 public:
  // Every byte of the list gets the current weight next_, then next_ advances once for the whole
  // group. A byte placed twice keeps the weight of its later group.
  constexpr void Group(std::initializer_list<int> bytes) {
    for (int b : bytes) {
      weights_[b] = static_cast<unsigned char>(next_);
      assigned_[b] = true;
    }
    ++next_;
  }
  // Each byte of [first, last) not yet placed gets its own weight.
  constexpr void EachRemaining(int first, int last) {
    // Calls Group once per unplaced byte, so bytes already placed by an earlier group keep their
    // weight.
    for (int b = first; b < last; ++b) {
      if (!assigned_[b]) Group({b});
    }
  }
  // next_ counts the groups handed out; at most 256 means the highest weight, next_ - 1, fitted in
  // unsigned char when Group cast it.
  constexpr bool Complete() const {
    for (bool a : assigned_) {
      if (!a) return false;
    }
    return next_ <= 256;
  }
  constexpr const std::array<unsigned char, 256>& weights() const { return weights_; }

 private:
  std::array<unsigned char, 256> weights_{};
  std::array<bool, 256> assigned_{};
  int next_ = 0;
};

// Bytes that sort among the letters, including 192-255 except 215 and 247; the symbol passes in
// MakeWeights skip them.
constexpr bool IsAnsiLetter(int b) {
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == 131 || b == 138 || b == 140 ||
         b == 142 || b == 154 || b == 156 || b == 158 || b == 159 || b == 170 || b == 181 ||
         b == 186 || (b >= 192 && b != 215 && b != 247);
}

constexpr bool IsAnsiControl(int b) {
  return b < 32 || b == 127 || b == 129 || b == 141 || b == 143 || b == 144 || b == 157;
}

// Weights rise in call order, so the order of the Group calls below is the primary sort order. The
// pass over 128-255 leaves out the superscripts 178, 179 and 185 so that the digit groups can take
// them.
constexpr WeightBuilder MakeWeights() {
  WeightBuilder w;
  // Control characters, in byte order.
  for (int b = 0; b < 256; ++b) {
    if (IsAnsiControl(b)) w.Group({b});
  }
  // Blanks: space and no-break space.
  w.Group({32, 160});
  // Punctuation and symbols: ASCII first, typographic quotes and dashes with
  // their plain forms, then the remaining Windows-1252 symbols in byte order.
  for (int b = 33; b < 127; ++b) {
    // Digits and letters get their weights later, after all symbols.
    if ((b >= '0' && b <= '9') || IsAnsiLetter(b)) continue;
    switch (b) {
      case '\'':
        w.Group({'\'', 130, 145, 146});
        break;
      case '"':
        w.Group({'"', 132, 147, 148});
        break;
      case '-':
        w.Group({'-', 150, 151, 173});
        break;
      case '^':
        w.Group({'^', 136});
        break;
      case '~':
        w.Group({'~', 152});
        break;
      default:
        w.Group({b});
    }
  }
  // Windows-1252 symbols from 128 up, in byte order; EachRemaining leaves alone the bytes already
  // grouped with space, quotes, dashes, ^ and ~.
  for (int b = 128; b < 256; ++b) {
    if (!IsAnsiLetter(b) && !IsAnsiControl(b) && b != 178 && b != 179 && b != 185) {
      w.EachRemaining(b, b + 1);
    }
  }
  // Digits, superscripts with their digit.
  w.Group({'0'});
  w.Group({'1', 185});
  w.Group({'2', 178});
  w.Group({'3', 179});
  for (int b = '4'; b <= '9'; ++b) w.Group({b});
  // Letters: accented forms and ligatures with their base letter, sharp s
  // with s, thorn with t; the micro sign (a Greek letter) after z.
  w.Group({'A', 'a', 170, 192, 193, 194, 195, 196, 197, 198, 224, 225, 226, 227, 228, 229, 230});
  w.Group({'B', 'b'});
  w.Group({'C', 'c', 199, 231});
  w.Group({'D', 'd', 208, 240});
  w.Group({'E', 'e', 200, 201, 202, 203, 232, 233, 234, 235});
  w.Group({'F', 'f', 131});
  w.Group({'G', 'g'});
  w.Group({'H', 'h'});
  w.Group({'I', 'i', 204, 205, 206, 207, 236, 237, 238, 239});
  w.Group({'J', 'j'});
  w.Group({'K', 'k'});
  w.Group({'L', 'l'});
  w.Group({'M', 'm'});
  w.Group({'N', 'n', 209, 241});
  w.Group({'O', 'o', 140, 156, 186, 210, 211, 212, 213, 214, 216, 242, 243, 244, 245, 246, 248});
  w.Group({'P', 'p'});
  w.Group({'Q', 'q'});
  w.Group({'R', 'r'});
  w.Group({'S', 's', 138, 154, 223});
  w.Group({'T', 't', 222, 254});
  w.Group({'U', 'u', 217, 218, 219, 220, 249, 250, 251, 252});
  w.Group({'V', 'v'});
  w.Group({'W', 'w'});
  w.Group({'X', 'x'});
  w.Group({'Y', 'y', 159, 221, 253, 255});
  w.Group({'Z', 'z', 142, 158});
  // 181 counts as a letter but has no case pair in kUpper, so it stands alone after Z.
  w.Group({181});
  return w;
}

constexpr std::array<unsigned char, 256> kUpper = MakeUpperTable();
constexpr std::array<unsigned char, 256> kLower = MakeLowerTable(kUpper);
constexpr std::array<unsigned char, 256> kOemToAnsi = MakeOemToAnsiTable();
// Kept whole so that Complete can be checked below; only its weights are used at run time.
constexpr WeightBuilder kWeightBuilder = MakeWeights();
constexpr std::array<unsigned char, 256> kWeight = kWeightBuilder.weights();

static_assert(kWeightBuilder.Complete(), "every byte needs a sort weight");

// Ensures the weight test in AnsiCompareText never fires for two bytes that AnsiSameText treats as
// equal, so a 0 result agrees with AnsiSameText.
constexpr bool WeightsFollowCase() {
  for (int b = 0; b < 256; ++b) {
    if (kWeight[b] != kWeight[kUpper[b]]) return false;
  }
  return true;
}
static_assert(WeightsFollowCase(), "a byte and its upper case must weigh the same");

// Writes one code point as 1 to 4 UTF-8 bytes. For U+00E9 it writes 0xC0 | (0xE9 >> 6) = 0xC3,
// then 0x80 | 0x29 = 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

constexpr bool InRange(unsigned char c, unsigned char lo, unsigned char hi) {
  return c >= lo && c <= hi;
}

// Decodes one strict UTF-8 sequence at text[pos]. Returns its length and sets
// `cp`, or returns 0 when the bytes there do not start a valid sequence.
std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& cp) {
  // Precondition pos < text.size(), because b0 is read without a bounds check; left counts the
  // bytes from pos on.
  const std::size_t left = text.size() - pos;
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  const unsigned char b0 = at(0);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  std::size_t length;
  unsigned char lo = 0x80;  // allowed range of the second byte
  unsigned char hi = 0xBF;
  // Leads 0x80-0xC1 (continuation bytes and the overlong two-byte leads) and 0xF5-0xFF reach the
  // final else and fail.
  if (InRange(b0, 0xC2, 0xDF)) {
    length = 2;
  } else if (InRange(b0, 0xE0, 0xEF)) {
    length = 3;
    if (b0 == 0xE0) lo = 0xA0;  // overlong
    if (b0 == 0xED) hi = 0x9F;  // surrogates
  } else if (InRange(b0, 0xF0, 0xF4)) {
    length = 4;
    if (b0 == 0xF0) lo = 0x90;  // overlong
    if (b0 == 0xF4) hi = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  // Only the second byte has a narrowed range; checking it rules out overlong three- and four-byte
  // forms, surrogates and values above U+10FFFF.
  if (left < length || !InRange(at(1), lo, hi)) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!InRange(at(i), 0x80, 0xBF)) return 0;
  }
  // The mask keeps the payload bits of the lead: 0x1F for 2 bytes, 0x0F for 3 and 0x07 for 4. For
  // C3 A9 this gives 3, then (3 << 6) | 0x29 = 0xE9.
  char32_t value = b0 & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) value = (value << 6) | (at(i) & 0x3F);
  cp = value;
  return length;
}

char AnsiCharOf(char32_t cp) {
  const int ansi = AnsiOf(cp);
  return static_cast<char>(ansi < 0 ? '?' : ansi);
}

std::string MapBytes(std::string_view text, const std::array<unsigned char, 256>& table) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(table[static_cast<unsigned char>(c)]);
  return out;
}

}  // namespace

char32_t AnsiToCodePoint(unsigned char byte) {
  return CodePointOf(byte);
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  // One byte per unit is only a lower bound; the string grows past it for non-ASCII text.
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    // A high surrogate joins a following low one: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600, and i then skips the low unit.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // Reached by any surrogate left unpaired: a high one with no low after it, or a stray low
      // one.
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t cp = 0;
    const std::size_t length = DecodeUtf8(utf8, pos, cp);
    // A failed decode costs only its first byte and decoding restarts at the next, so each bad
    // byte yields its own U+FFFD.
    if (length == 0) {
      out.push_back(u'\uFFFD');
      ++pos;
      continue;
    }
    pos += length;
    if (cp < 0x10000) {
      out.push_back(static_cast<char16_t>(cp));
    } else {
      // Code points from 0x10000 on are split into 10-bit halves: 0x1F600 - 0x10000 = 0xF600 gives
      // 0xD83D and 0xDE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
  }
  return out;
}

int CodePointToAnsi(char32_t code_point) {
  return AnsiOf(code_point);
}

std::string AnsiToUtf8(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size() + ansi.size() / 8);
  for (char c : ansi) AppendUtf8(out, CodePointOf(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf8ToAnsi(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t cp = 0;
    const std::size_t length = DecodeUtf8(utf8, pos, cp);
    // One '?' per byte that does not start a valid sequence; a valid code point outside
    // Windows-1252 becomes one '?', however many bytes it took.
    if (length == 0) {
      out.push_back('?');
      ++pos;
    } else {
      out.push_back(AnsiCharOf(cp));
      pos += length;
    }
  }
  return out;
}

std::u16string AnsiToUtf16(std::string_view ansi) {
  std::u16string out;
  out.reserve(ansi.size());
  // CodePointOf returns a table entry or a byte, both below 0x10000, so each byte becomes exactly
  // one UTF-16 unit.
  for (char c : ansi)
    out.push_back(static_cast<char16_t>(CodePointOf(static_cast<unsigned char>(c))));
  return out;
}

std::string Utf16ToAnsi(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char16_t unit = utf16[i];
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    // A valid pair advances past its low unit, so the pair adds one character; only the high unit
    // reaches AnsiCharOf.
    if (high && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) ++i;
    out.push_back(AnsiCharOf(unit));  // surrogates have no Windows-1252 byte: "?"
  }
  return out;
}

// True for empty text, false at the first byte DecodeUtf8 rejects.
bool IsValidUtf8(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t cp = 0;
    const std::size_t length = DecodeUtf8(text, pos, cp);
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

// Each byte is looked up on its own, so the output has the same length as the input.
std::string OemToAnsi(std::string_view cp850) {
  return MapBytes(cp850, kOemToAnsi);
}

// These return references to namespace-scope constexpr arrays, which live for the whole program.
const std::array<unsigned char, 256>& AnsiUpperTable() {
  return kUpper;
}
const std::array<unsigned char, 256>& AnsiLowerTable() {
  return kLower;
}

std::string AnsiUpperCase(std::string_view text) {
  return MapBytes(text, kUpper);
}
std::string AnsiLowerCase(std::string_view text) {
  return MapBytes(text, kLower);
}

// Bytes are compared position by position, so texts of different length never match; the ca != cb
// test skips both lookups for identical bytes.
bool AnsiSameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[i]);
    if (ca != cb && kUpper[ca] != kUpper[cb]) return false;
  }
  return true;
}

// Weights decide at the first position where they differ; a case or accent difference only sets
// tie, and only the first one counts. Length ranks before tie: "ä" (228) against "a" sets tie to 1
// because 65 < 196, but "ä" against "ab" gives -1 because it is shorter. "äb" against "ac" gives
// -1 from b < c.
int AnsiCompareText(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  int tie = 0;  // the first difference of the upper-cased bytes
  for (std::size_t i = 0; i < n; ++i) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[i]);
    if (ca == cb) continue;
    if (kWeight[ca] != kWeight[cb]) return kWeight[ca] < kWeight[cb] ? -1 : 1;
    if (tie == 0 && kUpper[ca] != kUpper[cb]) tie = kUpper[ca] < kUpper[cb] ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return tie;
}

std::size_t AnsiFindText(std::string_view haystack, std::string_view needle, std::size_t from) {
  if (from > haystack.size()) return std::string_view::npos;
  // Tested after from, so an empty needle past the end still gives npos.
  if (needle.empty()) return from;
  // This also keeps haystack.size() - needle.size() below from underflowing and at least from.
  if (needle.size() > haystack.size() - from) return std::string_view::npos;
  const unsigned char first = kUpper[static_cast<unsigned char>(needle[0])];
  const std::size_t last_start = haystack.size() - needle.size();
  // Scans for the folded first byte, then compares the rest through kUpper: in "xÄy" the needle
  // "ä" matches at 1, both folding to 196. The mapping is byte for byte, so sharp s never matches
  // "SS".
  for (std::size_t i = from; i <= last_start; ++i) {
    if (kUpper[static_cast<unsigned char>(haystack[i])] != first) continue;
    std::size_t k = 1;
    while (k < needle.size() && kUpper[static_cast<unsigned char>(haystack[i + k])] ==
                                    kUpper[static_cast<unsigned char>(needle[k])]) {
      ++k;
    }
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

std::string AnsiReplaceText(std::string_view text, std::string_view from, std::string_view to) {
  // An empty from would be found at every position without advancing, so the text comes back
  // unchanged.
  if (from.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  // Resuming after the whole match keeps hits from overlapping. For "aAa" with from "aa" and to
  // "b", the match is at 0, the search resumes at 2 where one byte is too few, and the result is
  // "ba".
  for (std::size_t hit; (hit = AnsiFindText(text, from, pos)) != std::string_view::npos;
       pos = hit + from.size()) {
    out.append(text.substr(pos, hit - pos));
    out.append(to);
  }
  out.append(text.substr(pos));
  return out;
}

}  // namespace av
