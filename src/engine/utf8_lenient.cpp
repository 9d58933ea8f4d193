#include "engine/utf8_lenient.h"

#include <cstddef>

#include "common/code_page.h"

namespace av {

namespace {

// Calls emit(unit) for each decoded 16-bit unit; false on malformed input.
template <typename Emit>
inline bool Decode(std::string_view bytes, Emit&& emit) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned lead = p[i];
    if (lead < 0x80) {
      emit(static_cast<char16_t>(lead));
      ++i;
      continue;
    }
    const std::size_t follow = (lead & 0x20) != 0 ? 2 : 1;
    if (n - i - 1 < follow) return false;
    unsigned unit = lead & 0x3F;
    for (std::size_t k = 1; k <= follow; ++k) {
      const unsigned next = p[i + k];
      if ((next & 0xC0) != 0x80) return false;
      unit = (unit << 6) | (next & 0x3F);
    }
    emit(static_cast<char16_t>(unit & 0xFFFF));
    i += follow + 1;
  }
  return true;
}

// One Windows-1252 byte per code unit, "?" for what the code page lacks.
char AnsiOfUnit(char16_t unit) {
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<char>(unit);
  const int ansi = CodePointToAnsi(unit);
  return ansi < 0 ? '?' : static_cast<char>(ansi);
}

bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

bool DecodeUtf8Lenient(std::string_view bytes, std::u16string& out) {
  out.clear();
  out.reserve(bytes.size());
  return Decode(bytes, [&out](char16_t unit) { out.push_back(unit); });
}

bool DecodeUtf8LenientToAnsi(std::string_view bytes, std::string& out) {
  // Never more characters than bytes: decode into the string's own storage
  // and cut it to length at the end.
  out.resize(bytes.size());
  char* target = out.data();
  std::size_t count = 0;
  // A surrogate pair is one character and becomes one "?": a low surrogate
  // right after a high one is swallowed.
  bool after_high = false;
  const bool ok = Decode(bytes, [&](char16_t unit) {
    if (unit < 0x80) {
      after_high = false;
      target[count++] = static_cast<char>(unit);
      return;
    }
    if (after_high && IsLowSurrogate(unit)) {
      after_high = false;
      return;
    }
    after_high = IsHighSurrogate(unit);
    target[count++] = AnsiOfUnit(unit);
  });
  out.resize(ok ? count : 0);
  return ok;
}

}  // namespace av
