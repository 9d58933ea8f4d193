/*
 * Writes records into a growing byte buffer in the tagged form record_bytes parses: a List tag
 * with an Int8 0, the fields, then an EndOfList tag. A present field is a kFalse flag plus a
 * tagged string, a null field a lone kTrue flag, and empty text is written as null. Windows-1252
 * text stays a short or long string while ASCII and becomes kUtf8String otherwise; UTF-8 input is
 * checked against the code page and cut to a character count. NextHigh, a word-at-a-time scan for
 * bytes above 127, drives both paths.
 */
#include "engine/record_encoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "common/code_page.h"
#include "engine/tx_value.h"

namespace av {
namespace {

// The UTF-8 form of each Windows-1252 byte; all lie in the 16-bit range, so
// at most 3 bytes.
struct Utf8Form {
  std::uint8_t length;
  char bytes[3];
};

const std::array<Utf8Form, 256>& Utf8Forms() {
  // Built once on first use; byte 0xE4 (U+00E4), for instance, becomes C3 A4.
  static const std::array<Utf8Form, 256> forms = [] {
    std::array<Utf8Form, 256> table{};
    for (int b = 0; b < 256; ++b) {
      const char32_t cp = AnsiToCodePoint(static_cast<unsigned char>(b));
      Utf8Form& f = table[static_cast<std::size_t>(b)];
      if (cp < 0x80) {
        f = {1, {static_cast<char>(cp), 0, 0}};
      } else if (cp < 0x800) {
        f = {2, {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F)), 0}};
      } else {
        f = {3,
             {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
              static_cast<char>(0x80 | (cp & 0x3F))}};
      }
    }
    return table;
  }();
  return forms;
}

// Which code points below U+0800 (the two-byte UTF-8 range) Windows-1252
// has a byte for.
const std::array<bool, 0x800>& InCodePage() {
  static const std::array<bool, 0x800> table = [] {
    std::array<bool, 0x800> t{};
    // Lets AppendUtf8TextField check two-byte sequences by lookup instead of calling
    // CodePointToAnsi each time.
    for (char32_t cp = 0; cp < 0x800; ++cp) t[cp] = CodePointToAnsi(cp) >= 0;
    return t;
  }();
  return table;
}

constexpr char Tag(ValueType type) {
  return static_cast<char>(type);
}

void PutLength32(char* at, std::size_t length) {
  const auto n = static_cast<std::uint32_t>(length);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<char>(n >> (8 * i));
}

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// The byte in word (read from memory, little-endian) whose top bit is the
// lowest set bit of high_bits.
inline std::size_t FirstMarkedByte(std::uint64_t high_bits) {
  // countr_zero finds the lowest marked top bit; dividing by 8 gives its byte, which in a
  // little-endian load is the first in memory.
  return static_cast<std::size_t>(std::countr_zero(high_bits)) / 8;
}

// The first byte above 127 in [p, end), or end; [begin, end) may be read.
const char* NextHigh(const char* begin, const char* p, const char* end) {
  // Byte by byte on other hosts, because FirstMarkedByte relies on little-endian loads.
  if constexpr (std::endian::native != std::endian::little) {
    while (p < end && static_cast<unsigned char>(*p) < 0x80) ++p;
    return p;
  }
  for (; end - p >= 32; p += 32) {
    std::uint64_t a, b, c, d;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + 8, 8);
    std::memcpy(&c, p + 16, 8);
    std::memcpy(&d, p + 24, 8);
    // A block holding any high byte stops the skip; the 8-byte loop below then finds the exact
    // byte inside it.
    if (((a | b | c | d) & kHighBits) != 0) break;
  }
  for (; end - p >= 8; p += 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if (const std::uint64_t high = word & kHighBits; high != 0) return p + FirstMarkedByte(high);
  }
  if (p == end) return end;
  const auto left = static_cast<std::size_t>(end - p);
  // Reading back from end needs 8 - left bytes before p inside the text; for left 3 the word
  // starts 5 bytes before p, and a 40-bit shift leaves bytes p..p+2 lowest.
  if (p - begin >= 8 - static_cast<std::ptrdiff_t>(left)) {
    // The last eight bytes of the text, of which the first 8 - left have
    // been tested already: shifted out.
    std::uint64_t word;
    std::memcpy(&word, end - 8, 8);
    const std::uint64_t high = (word & kHighBits) >> (8 * (8 - left));
    return high != 0 ? p + FirstMarkedByte(high) : end;
  }
  while (p < end && static_cast<unsigned char>(*p) < 0x80) ++p;
  return p;
}

}  // namespace

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data_(std::move(other.data_)), size_(other.size_), capacity_(other.capacity_) {
  other.size_ = other.capacity_ = 0;
}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
  data_ = std::move(other.data_);
  size_ = other.size_;
  capacity_ = other.capacity_;
  other.size_ = other.capacity_ = 0;
  return *this;
}

void ByteBuffer::reserve(std::size_t capacity) {
  if (capacity <= capacity_) return;
  std::unique_ptr<char[]> bigger(new char[capacity]);
  if (size_ > 0) std::memcpy(bigger.get(), data_.get(), size_);
  data_ = std::move(bigger);
  capacity_ = capacity;
}

void ByteBuffer::Grow(std::size_t more) {
  // Grows by at least half plus 64 bytes: capacity 64 with 60 used and 10 more gives 160.
  reserve(std::max(size_ + more, capacity_ + capacity_ / 2 + 64));
}

void ByteBuffer::Append(std::string_view bytes) {
  if (!bytes.empty()) std::memcpy(Extend(bytes.size()), bytes.data(), bytes.size());
}

std::size_t FindHighByte(std::string_view text) {
  const char* const begin = text.data();
  return static_cast<std::size_t>(NextHigh(begin, begin, begin + text.size()) - begin);
}

bool AppendUtf8TextField(ByteBuffer& out, std::string_view utf8, std::size_t max_chars) {
  const char* const begin = utf8.data();
  const char* const end = begin + utf8.size();
  const auto& in_code_page = InCodePage();
  std::size_t chars = 0;
  std::size_t kept = std::string_view::npos;  // bytes of the first max_chars characters
  bool high_kept = false;                     // a non-ASCII character among them
  // The whole text is checked even past the cut: a value either decodes as a
  // whole or stays as it is.
  for (const char* p = begin; p < end;) {
    const char* const high = NextHigh(begin, p, end);
    const auto ascii = static_cast<std::size_t>(high - p);
    // The ASCII run crosses the cut, so kept ends inside it: with max_chars 3 and "abcdé" the run
    // is 4 long and kept becomes 3.
    if (kept == std::string_view::npos && chars + ascii > max_chars) {
      kept = static_cast<std::size_t>(p - begin) + (max_chars - chars);
    }
    chars += ascii;
    p = high;
    if (p == end) break;
    // The cut falls just before this non-ASCII character, so it is left out.
    if (kept == std::string_view::npos && chars == max_chars) {
      kept = static_cast<std::size_t>(p - begin);
    }
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    const unsigned lead = u[0];
    // Leads C2..DF and E0..EF exclude overlong leads; continuation bytes must be 10xxxxxx; any
    // other byte rejects the value before anything is appended.
    if (lead >= 0xC2 && lead <= 0xDF) {
      if (end - p < 2 || (u[1] & 0xC0) != 0x80) return false;
      const char32_t cp = ((lead & 0x1Fu) << 6) | (u[1] & 0x3Fu);
      if (!in_code_page[cp]) return false;
      p += 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      if (end - p < 3 || (u[1] & 0xC0) != 0x80 || (u[2] & 0xC0) != 0x80) return false;
      const char32_t cp = ((lead & 0x0Fu) << 12) | ((u[1] & 0x3Fu) << 6) | (u[2] & 0x3Fu);
      if (cp < 0x800 || CodePointToAnsi(cp) < 0) return false;
      p += 3;
    } else {
      return false;
    }
    if (chars < max_chars) high_kept = true;
    ++chars;
  }
  const std::string_view text = utf8.substr(0, kept);  // npos: all of it
  // With no non-ASCII character kept, the kept text is pure ASCII, so passing its size as
  // first_high writes a plain string, or null when empty.
  if (!high_kept) {
    AppendTextField(out, text, text.size());
    return true;
  }
  char* at = out.Extend(6 + text.size());
  at[0] = Tag(ValueType::kFalse);
  at[1] = Tag(ValueType::kUtf8String);
  PutLength32(at + 2, text.size());
  std::memcpy(at + 6, text.data(), text.size());
  return true;
}

void AppendRecordBegin(ByteBuffer& out) {
  char* at = out.Extend(3);
  at[0] = Tag(ValueType::kList);
  at[1] = Tag(ValueType::kInt8);
  at[2] = 0;
}

void AppendNullField(ByteBuffer& out) {
  out.Push(Tag(ValueType::kTrue));
}

void AppendRecordEnd(ByteBuffer& out) {
  out.Push(Tag(ValueType::kEndOfList));
}

void AppendTextField(ByteBuffer& out, std::string_view text) {
  AppendTextField(out, text, FindHighByte(text));
}

void AppendTextField(ByteBuffer& out, std::string_view text, std::size_t first_high) {
  const std::size_t n = text.size();
  // Empty text has no stored form of its own and is written as null.
  if (n == 0) {
    AppendNullField(out);
    return;
  }
  const char* const begin = text.data();
  const char* const end = begin + n;
  // Bytes before first_high are taken as ASCII and copied unchanged, so a caller must not pass an
  // index past the first high byte.
  const char* high = begin + std::min(first_high, n);
  if (high == end) {
    // A short string has a one-byte length, so it holds up to 255 bytes; longer ASCII texts take a
    // four-byte length.
    if (n <= 255) {
      char* at = out.Extend(3 + n);
      at[0] = Tag(ValueType::kFalse);
      at[1] = Tag(ValueType::kShortString);
      at[2] = static_cast<char>(n);
      std::memcpy(at + 3, begin, n);
    } else {
      char* at = out.Extend(6 + n);
      at[0] = Tag(ValueType::kFalse);
      at[1] = Tag(ValueType::kLongString);
      PutLength32(at + 2, n);
      std::memcpy(at + 6, begin, n);
    }
    return;
  }
  // Texts with umlauts are mostly ASCII still: the ASCII runs between the
  // high bytes are copied as they are.
  const auto& forms = Utf8Forms();
  std::size_t utf8_length = n;
  // First pass sizes the output: each high byte adds its UTF-8 length minus one, so "Käse" (4
  // bytes) needs 5.
  for (const char* p = high; p < end; p = NextHigh(begin, p + 1, end)) {
    utf8_length += forms[static_cast<unsigned char>(*p)].length - 1u;
  }
  char* at = out.Extend(6 + utf8_length);
  at[0] = Tag(ValueType::kFalse);
  at[1] = Tag(ValueType::kUtf8String);
  PutLength32(at + 2, utf8_length);
  at += 6;
  const char* p = begin;
  // Second pass copies each ASCII run, then the high byte's UTF-8 form, and searches on from the
  // byte after it.
  while (p < end) {
    const std::size_t ascii = static_cast<std::size_t>(high - p);
    std::memcpy(at, p, ascii);
    at += ascii;
    if (high == end) break;
    const Utf8Form& f = forms[static_cast<unsigned char>(*high)];
    at[0] = f.bytes[0];  // a high byte takes two or three
    at[1] = f.bytes[1];
    if (f.length == 3) at[2] = f.bytes[2];
    at += f.length;
    p = high + 1;
    high = NextHigh(begin, p, end);
  }
}

}  // namespace av
