/*
 * Parses INI text into a vector of Line records, each keeping the original line text next to its
 * kind, name and trimmed value, and serialises them back by joining the stored texts with CR LF.
 * Read, Write and EraseKey share one lookup: FindSection scans for the first matching section
 * line, then FindKey scans forward until the next section line. Names are trimmed and compared
 * with AnsiSameText. Write changes or inserts a single Line, so every other line keeps its text.
 * ReadIntegerValue works on raw values and is independent of the stored lines.
 */
#include "common/ini_file.h"

#include <climits>
#include <cstdint>
#include <utility>

#include "common/code_page.h"
#include "common/number_format.h"

namespace av {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t";

// Strips only blanks and tabs, not CR, LF or other whitespace; an empty or all-blank view gives an
// empty view, and " \tab \t" gives "ab".
std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

}  // namespace

// Only value is trimmed; text keeps the value as passed, so KeyLine("k", " 5 ") has text "k= 5 "
// while Read returns "5".
IniFile::Line IniFile::KeyLine(std::string_view name, std::string_view value) {
  Line line;
  line.kind = LineKind::kKey;
  line.name = std::string(name);
  line.value = std::string(Trim(value));
  line.text = line.name + "=" + std::string(value);
  return line;
}

IniFile IniFile::Parse(std::string_view text) {
  IniFile ini;
  // Only a mark at offset 0 is dropped, and ToText never writes it back.
  if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) text.remove_prefix(kUtf8Bom.size());

  // Key lines count only after the first recognised header; an earlier "a=b" stays kOther and Read
  // never finds it.
  bool in_section = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Together with the step below, "a\r\nb" gives two lines, "a\n\rb" gives three (a, empty, b),
    // and a final break adds no empty line.
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    Line line;
    line.text = std::string(text.substr(pos, end - pos));

    const std::string_view body = Trim(line.text);
    // A "[" without "]" stays kOther and leaves in_section unchanged; anything after "]" is
    // ignored, so "[Main] ; x" is section "Main".
    if (!body.empty() && body.front() == '[') {
      const std::size_t close = body.find(']');
      if (close != std::string_view::npos) {
        line.kind = LineKind::kSection;
        line.name = std::string(Trim(body.substr(1, close - 1)));
        in_section = true;
      }
    } else if (in_section && !body.empty() && body.front() != ';') {
      // The first "=" splits, so "a=b=c" is key "a" with value "b=c"; "=x" has an empty name and
      // stays kOther.
      const std::size_t equals = body.find('=');
      if (equals != std::string_view::npos) {
        const std::string_view name = Trim(body.substr(0, equals));
        if (!name.empty()) {
          line.kind = LineKind::kKey;
          line.name = std::string(name);
          line.value = std::string(Trim(body.substr(equals + 1)));
        }
      }
    }
    ini.lines_.push_back(std::move(line));

    pos = end;
    if (pos < text.size()) {
      const bool crlf = text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n';
      pos += crlf ? 2 : 1;
    }
  }
  return ini;
}

std::size_t IniFile::FindSection(std::string_view section) const {
  const std::string_view wanted = Trim(section);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    // The first match wins; keys in a later section of the same name are never read or written.
    if (lines_[i].kind == LineKind::kSection && AnsiSameText(lines_[i].name, wanted)) return i;
  }
  return std::string_view::npos;
}

std::size_t IniFile::FindKey(std::size_t section_index, std::string_view key) const {
  const std::string_view wanted = Trim(key);
  if (wanted.empty()) return std::string_view::npos;
  // The scan stops at the next section line, which confines keys to this section; with duplicate
  // keys the first one wins.
  for (std::size_t i = section_index + 1; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    if (line.kind == LineKind::kSection) break;
    if (line.kind == LineKind::kKey && AnsiSameText(line.name, wanted)) return i;
  }
  return std::string_view::npos;
}

std::optional<std::string> IniFile::Read(std::string_view section, std::string_view key) const {
  const std::size_t section_index = FindSection(section);
  if (section_index == std::string_view::npos) return std::nullopt;
  const std::size_t key_index = FindKey(section_index, key);
  if (key_index == std::string_view::npos) return std::nullopt;
  return lines_[key_index].value;
}

void IniFile::Write(std::string_view section, std::string_view key, std::string_view value) {
  const std::string_view key_name = Trim(key);
  // An empty key name returns before any lookup, so not even a missing section gets created.
  if (key_name.empty()) return;

  const std::size_t section_index = FindSection(section);
  if (section_index == std::string_view::npos) {
    Line header;
    header.kind = LineKind::kSection;
    header.name = std::string(Trim(section));
    header.text = "[" + header.name + "]";
    lines_.push_back(std::move(header));
    lines_.push_back(KeyLine(key_name, value));
    return;
  }

  const std::size_t key_index = FindKey(section_index, key_name);
  if (key_index != std::string_view::npos) {
    // Keeps the key's existing spelling but rebuilds the whole line, so indentation or any other
    // text on the old line is lost.
    lines_[key_index] = KeyLine(lines_[key_index].name, value);
    return;
  }

  // After the section's last entry, so that blank lines and comments that
  // introduce the next section stay in front of it.
  std::size_t insert_at = section_index + 1;
  // insert_at lands after the last non-blank, non-comment line. For header, "a=1", "", "; next" it
  // becomes 2, between "a=1" and the blank line; for an empty section it stays right after the
  // header.
  for (std::size_t i = section_index + 1; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    if (line.kind == LineKind::kSection) break;
    const std::string_view body = Trim(line.text);
    if (!body.empty() && body.front() != ';') insert_at = i + 1;
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert_at), KeyLine(key_name, value));
}

void IniFile::EraseKey(std::string_view section, std::string_view key) {
  const std::size_t section_index = FindSection(section);
  if (section_index == std::string_view::npos) return;
  const std::size_t key_index = FindKey(section_index, key);
  if (key_index == std::string_view::npos) return;
  // Only the first matching line goes; a duplicate key further down becomes the one Read returns.
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(key_index));
}

std::string IniFile::ToText() const {
  std::size_t size = 0;
  // Two extra bytes per line for CR LF, so the single reserve covers the whole output.
  for (const Line& line : lines_) size += line.text.size() + 2;
  std::string out;
  out.reserve(size);
  for (const Line& line : lines_) {
    out += line.text;
    out += "\r\n";
  }
  return out;
}

int IniFile::ReadIntegerValue(std::string_view raw, int default_value) {
  std::int64_t value = 0;
  // Parsing into 64 bits lets an out-of-range value such as "3000000000" be caught and answered
  // with the default.
  if (!TryTextToInt(raw, value) || value < INT_MIN || value > INT_MAX) return default_value;
  return static_cast<int>(value);
}

}  // namespace av
