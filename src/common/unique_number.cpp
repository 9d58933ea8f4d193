/*
 * Turns a fresh platform GUID into a short number. GuidToString writes the GUID's braced
 * upper-case hex text, and ElfHash folds the 36 characters inside the braces into a value below
 * 2^28.
 */
#include "common/unique_number.h"

namespace av {
namespace {

void AppendHex(std::string& out, std::uint32_t value, int digits) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // The shift starts at the highest of `digits` nibbles and walks down, so value 0x1A with 8
  // digits gives "0000001A"; bits above those nibbles are dropped.
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    out.push_back(kHex[(value >> shift) & 0xF]);
}

}  // namespace

std::string GuidToString(const platform::Guid& guid) {
  const std::uint8_t* b = guid.bytes;
  const std::uint32_t data1 = std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 |
                              std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
  const std::uint32_t data2 = std::uint32_t{b[4]} | std::uint32_t{b[5]} << 8;
  const std::uint32_t data3 = std::uint32_t{b[6]} | std::uint32_t{b[7]} << 8;
  std::string out;
  // 38 is the full text length: 32 hex digits, 4 hyphens and 2 braces.
  out.reserve(38);
  out.push_back('{');
  AppendHex(out, data1, 8);
  out.push_back('-');
  AppendHex(out, data2, 4);
  out.push_back('-');
  AppendHex(out, data3, 4);
  out.push_back('-');
  AppendHex(out, b[8], 2);
  AppendHex(out, b[9], 2);
  out.push_back('-');
  for (int i = 10; i < 16; ++i) AppendHex(out, b[i], 2);
  out.push_back('}');
  return out;
}

std::uint32_t ElfHash(std::string_view text) {
  std::uint32_t h = 0;
  for (char c : text) {
    h = (h << 4) + static_cast<unsigned char>(c);
    const std::uint32_t g = h & 0xF0000000u;
    // The top nibble is folded back into bits 4 to 7 and then cleared by the next line, which
    // keeps every result below 2^28.
    if (g != 0) h ^= g >> 24;
    h &= 0x0FFFFFFFu;
  }
  return h;
}

std::uint32_t UniqueNumber() {
  const std::string text = GuidToString(platform::Env::Current().NewGuid());
  // substr(1, 36) skips the opening brace and stops before the closing one.
  return ElfHash(std::string_view(text).substr(1, 36));
}

}  // namespace av
