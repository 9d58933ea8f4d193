#include "engine/csv_detect.h"

#include <cstdint>
#include <cstring>

#include "engine/string_list_ex.h"
#include "engine/utf8_lenient.h"

namespace av {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// The first byte at or after p with bit 7 set, or end.
const char* FindHigh(const char* p, const char* end) {
  for (; end - p >= 8; p += 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if ((word & kHighBits) != 0) break;
  }
  while (p < end && static_cast<unsigned char>(*p) < 0x80) ++p;
  return p;
}

// The first byte at or after p below 128, or end.
const char* FindAscii(const char* p, const char* end) {
  while (p < end && static_cast<unsigned char>(*p) >= 0x80) ++p;
  return p;
}

// UTF-8 sequences consist of bytes >= 128 only, so a value decodes exactly
// when each of its runs of such bytes decodes, and its decoded text is the
// ASCII runs as they stand with the decoded runs between them. Decoding only
// the short runs (an umlaut is two bytes) keeps long, mostly ASCII texts at
// copying speed. Answers false, with out unspecified, when a run fails.
bool DecodeRuns(std::string_view value, const char* high, std::string& out) {
  thread_local std::string run_text;
  const char* p = value.data();
  const char* const end = p + value.size();
  out.clear();
  out.reserve(value.size());
  while (p < end) {
    out.append(p, high);
    if (high == end) break;
    const char* ascii = FindAscii(high, end);
    if (!DecodeUtf8LenientToAnsi({high, static_cast<std::size_t>(ascii - high)}, run_text)) {
      return false;
    }
    out += run_text;
    p = ascii;
    high = FindHigh(p, end);
  }
  return true;
}

}  // namespace

char DetectSeparator(std::string_view header_line) {
  TStringListEx fields;
  char result = ',';
  std::size_t previous = 0;
  for (const char candidate : {',', ';', '\t'}) {
    fields.SetDelimiter(candidate);
    fields.SetDelimitedTextKeepSpaces(header_line);
    if (fields.size() > previous) result = candidate;
    previous = fields.size();
  }
  return result;
}

char DetectImportSeparator(std::string_view header_line) {
  // Walks the fields as SetDelimitedTextTabs cuts them, so a quote counts
  // only where that splitter opens a quoted field; a quote inside a name (an
  // inch mark) is a plain byte.
  constexpr char kQuote = '"';
  if (const std::size_t nul = header_line.find('\0'); nul != std::string_view::npos) {
    header_line = header_line.substr(0, nul);
  }
  const char* p = header_line.data();
  const char* const end = p + header_line.size();
  auto skip_blanks = [&] {
    while (p < end && static_cast<unsigned char>(*p) < 32 && *p != '\t') ++p;
  };
  bool tab = false;
  skip_blanks();
  while (p < end) {
    if (*p == kQuote) {
      for (++p; p < end; ++p) {
        if (*p != kQuote) continue;
        if (p + 1 < end && p[1] == kQuote) {
          ++p;
          continue;
        }
        ++p;
        break;
      }
    } else {
      for (; p < end && static_cast<unsigned char>(*p) >= 32; ++p) {
        if (*p == ';' || *p == ',') return DetectSeparator(header_line);
      }
    }
    skip_blanks();
    if (p < end && *p == '\t') {
      tab = true;
      ++p;
      skip_blanks();
    }
  }
  return tab ? '\t' : DetectSeparator(header_line);
}

std::string_view StripUtf8Bom(std::string_view line) {
  if (line.starts_with(kUtf8Bom)) line.remove_prefix(kUtf8Bom.size());
  return line;
}

void StripUtf8BomInPlace(std::string& line) {
  if (line.starts_with(kUtf8Bom)) line.erase(0, kUtf8Bom.size());
}

std::string DecodeUtf8OrKeep(std::string_view value) {
  std::string out;
  DecodeUtf8OrKeep(value, out);
  return out;
}

void DecodeUtf8OrKeep(std::string_view value, std::string& out) {
  const char* const end = value.data() + value.size();
  const char* const high = FindHigh(value.data(), end);
  if (high == end || !DecodeRuns(value, high, out) || out.empty()) out.assign(value);
}

}  // namespace av
