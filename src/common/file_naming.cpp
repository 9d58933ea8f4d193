#include "common/file_naming.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/code_page.h"
#include "common/paths.h"

namespace av {
namespace {

// Builds a + b + c in one buffer (the operator+ chain trips a false
// -Wrestrict in GCC 12's optimiser).
std::string Concat(std::string_view a, std::string_view b, std::string_view c) {
  std::string out;
  out.reserve(a.size() + b.size() + c.size());
  out.append(a).append(b).append(c);
  return out;
}

// Device names Windows reserves in every folder; checked in this order.
constexpr std::array<std::string_view, 13> kReservedNames = {"CON",  "NUL",  "AUX",  "PRN",  "COM1",
                                                             "COM2", "COM3", "COM4", "COM5", "COM6",
                                                             "COM7", "COM8", "COM9"};

bool NeedsEscape(unsigned char c) {
  if (c < 32 || c >= 128) return true;
  switch (c) {
    case '%':
    case ' ':
    case '"':
    case '*':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '\\':
    case '|':
      return true;
    default:
      return false;
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// FNV-1a: a short fingerprint that keeps shortened names of different
// categories apart.
std::uint32_t Fingerprint(std::string_view text) {
  std::uint32_t h = 2166136261u;
  for (char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h;
}

}  // namespace

std::string FitFileNameLimit(const std::string& name) {
  if (name.size() <= kMaxFileNameBytes) return name;
  // Keep the extension, a "~" and 8 hex digits of the whole name; cut the
  // rest so that no "%XX" escape is split.
  const std::string ext = ExtractFileExt(name);
  char tail[16];
  std::snprintf(tail, sizeof tail, "~%08X", Fingerprint(name));
  std::size_t keep = kMaxFileNameBytes - ext.size() - std::strlen(tail);
  for (std::size_t back = 1; back <= 2 && keep >= back; ++back) {
    if (name[keep - back] == '%') keep -= back;
  }
  return name.substr(0, keep) + tail + ext;
}

std::string MakeSafeFileName(std::string_view text, bool drop_blanks) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 1 && c <= 31) continue;
    if (drop_blanks && c == ' ') continue;
    switch (c) {
      case '\\':
      case '?':
      case '|':
      case '>':
      case '<':
      case ':':
      case '/':
      case '*':
      case '"':
        continue;
      default:
        out += ch;
    }
  }
  return Trim(out);
}

std::string EncodeCategoryFileName(std::string_view category_folder,
                                   std::string_view category_path) {
  std::string path(category_path);
  if (!category_folder.empty() && path.size() >= category_folder.size() &&
      AnsiSameText(std::string_view(path).substr(0, category_folder.size()), category_folder)) {
    path = AnsiReplaceText(path, category_folder, "");
  }

  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string name;
  name.reserve(path.size() * 3);
  for (char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    if (NeedsEscape(c)) {
      name += '%';
      name += kHex[c >> 4];
      name += kHex[c & 15];
    } else {
      name += ch;
    }
  }

  const std::string ext = ExtractFileExt(name);
  for (std::string_view reserved : kReservedNames) {
    if (AnsiSameText(name, Concat("", reserved, ext))) name = Concat("_", reserved, ext);
  }
  return std::string(category_folder) + FitFileNameLimit(name);
}

std::string DecodeCategoryFileName(std::string_view path) {
  const std::string folder = ExtractFilePath(path);
  const std::string_view encoded = path.substr(folder.size());
  std::string name;
  name.reserve(encoded.size());
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] != '%') {
      name += encoded[i];
      continue;
    }
    // "%" and the two characters after it form one byte; what does not read
    // as a byte from 1 to 255 is dropped.
    if (i + 2 < encoded.size()) {
      const int hi = HexValue(encoded[i + 1]);
      const int lo = HexValue(encoded[i + 2]);
      if (hi >= 0 && lo >= 0 && (hi * 16 + lo) >= 1) name += static_cast<char>(hi * 16 + lo);
    }
    i += 2;
  }

  const std::string ext = ExtractFileExt(name);
  for (std::string_view reserved : kReservedNames) {
    if (AnsiSameText(name, Concat("_", reserved, ext))) name = Concat("", reserved, ext);
  }
  return folder + name;
}

}  // namespace av
