// An INI text held in memory, read and edited the way Windows profile files
// are: "[SECTION]" lines, "key=value" lines, ";" comments; section and key
// names compared ignoring case (Windows-1252). Edits touch only the line
// concerned, so comments, blank lines and lines we do not understand survive
// a round trip through Parse and ToText.
//
// An IniFile is a plain value without shared state: use one object from one
// thread at a time; different objects may be used by different threads.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace av {

class IniFile {
 public:
  IniFile() = default;

  // Lines may end in CR LF, LF or CR; a UTF-8 byte order mark at the start is
  // skipped. Never fails: a line that is neither a section, a key nor a
  // comment is kept as an unknown line.
  static IniFile Parse(std::string_view text);

  // The raw value of the key in the first section of that name: the text
  // after the first "=", blanks and tabs trimmed at both ends. Quotes are left
  // in place; the caller knows whether its values are quoted. Key lines before
  // the first section and keys with an empty name are never found.
  std::optional<std::string> Read(std::string_view section, std::string_view key) const;

  // Replaces the value of an existing key in place (keeping the key's spelling
  // in the file), else adds "key=value" after the section's last entry, else
  // appends a new section with the key at the end. An empty key name writes
  // nothing. The value must not contain line breaks.
  void Write(std::string_view section, std::string_view key, std::string_view value);

  // Removes the key's line from the first section of that name, if present.
  void EraseKey(std::string_view section, std::string_view key);

  // The text, every line ended by CR LF. Lines that came from Parse and were
  // not edited are written as they were read; a byte order mark is not written.
  std::string ToText() const;

  // An integer setting as Delphi's StrToIntDef reads it: blanks around it,
  // an optional sign, then decimal digits or hexadecimal digits after "$" or
  // "0x". Anything else, or a value outside the int range, gives the default.
  static int ReadIntegerValue(std::string_view raw, int default_value);

 private:
  enum class LineKind { kOther, kSection, kKey };

  struct Line {
    LineKind kind = LineKind::kOther;
    std::string text;   // the line as written, without its line end
    std::string name;   // section or key name, trimmed
    std::string value;  // key lines only: the trimmed value
  };

  static Line KeyLine(std::string_view name, std::string_view value);
  // Index of the first section line of that name, or npos.
  std::size_t FindSection(std::string_view section) const;
  // Index of the key's line inside the section starting at section_index, or npos.
  std::size_t FindKey(std::size_t section_index, std::string_view key) const;

  std::vector<Line> lines_;
};

}  // namespace av
