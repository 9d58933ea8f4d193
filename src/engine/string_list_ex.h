// TStringListEx: an ordered list of strings with the delimited-text splitters
// that cut one line into fields, and the name/value lookups of key files
// ("Name=Value" lines, as in a source's setup file).
//
// The import cuts every line of a supplier file with
// SetDelimitedTextForImport into one reused list; word and column lists are
// cut by CommaTextSplit. The list keeps the strings of earlier lines alive and
// overwrites them, so splitting a line allocates only when a field outgrows
// the capacity it had before.
//
// One list belongs to one thread at a time; the free functions may be called
// from any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace av {

class TStringListEx {
 public:
  using iterator = std::vector<std::string>::iterator;
  using const_iterator = std::vector<std::string>::const_iterator;

  static constexpr char kDefaultDelimiter = ',';
  static constexpr char kDefaultQuoteChar = '"';
  static constexpr char kDefaultNameValueSeparator = '=';

  // --- the list ------------------------------------------------------------

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // Unchecked, like std::vector.
  const std::string& operator[](std::size_t i) const { return items_[i]; }
  std::string& operator[](std::size_t i) { return items_[i]; }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.begin() + static_cast<std::ptrdiff_t>(count_); }
  iterator begin() { return items_.begin(); }
  iterator end() { return items_.begin() + static_cast<std::ptrdiff_t>(count_); }
  // The entries; valid until the list changes.
  std::span<const std::string> Strings() const { return {items_.data(), count_}; }
  std::vector<std::string> ToVector() const { return {begin(), end()}; }

  // Empties the list but keeps the strings' capacity for the next fill.
  void Clear() { count_ = 0; }
  void Add(std::string_view s);
  // Replaces the entries by lines.
  void Assign(std::span<const std::string> lines);
  // Removes entry i (0 <= i < size()).
  void Delete(std::size_t i);

  // --- settings --------------------------------------------------------------

  // Each character reads as its default until it is set.
  char Delimiter() const { return delimiter_.value_or(kDefaultDelimiter); }
  char QuoteChar() const { return quote_char_.value_or(kDefaultQuoteChar); }
  char NameValueSeparator() const {
    return name_value_separator_.value_or(kDefaultNameValueSeparator);
  }
  void SetDelimiter(char c) { delimiter_ = c; }
  void SetQuoteChar(char c) { quote_char_ = c; }
  void SetNameValueSeparator(char c) { name_value_separator_ = c; }
  bool IsDelimiterSet() const { return delimiter_.has_value(); }
  bool IsQuoteCharSet() const { return quote_char_.has_value(); }
  bool IsNameValueSeparatorSet() const { return name_value_separator_.has_value(); }

  // Name lookups ignore case (Windows-1252) unless this is set.
  bool CaseSensitive() const { return case_sensitive_; }
  void SetCaseSensitive(bool on) { case_sensitive_ = on; }

  // --- splitters ---------------------------------------------------------------

  // Both clear the list and add one entry per field of line. A NUL byte in
  // line ends it. SetDelimitedText treats blanks like control characters
  // (they separate fields and are skipped around them); the import's
  // SetDelimitedTextKeepSpaces keeps blanks inside fields and skips only
  // control characters (which, with the delimiter TAB, includes the delimiter).
  // Neither fails: malformed quoting still yields fields.
  void SetDelimitedText(std::string_view line);
  void SetDelimitedTextKeepSpaces(std::string_view line);
  // SetDelimitedTextKeepSpaces for TAB-separated supplier files, whatever
  // Delimiter() is: TAB is the delimiter and nothing else, so each TAB ends a
  // field and two TABs in a row enclose an empty one: "a\t\tb" is "a", "", "b",
  // "\ta\t" is "", "a", "". Under the rule above the TABs would merge and the
  // values after an empty cell would land in the wrong columns. Other control
  // characters are still skipped; blanks and quotes as above.
  void SetDelimitedTextTabs(std::string_view line);
  // How the import cuts a line of a supplier file: SetDelimitedTextTabs when
  // Delimiter() is TAB, else SetDelimitedTextKeepSpaces.
  void SetDelimitedTextForImport(std::string_view line);

  // --- name/value entries ------------------------------------------------------

  // The part of entry i before the first NameValueSeparator; empty when the
  // entry has none.
  std::string Names(std::size_t i) const;
  // The part of entry i after the first NameValueSeparator; empty when the
  // entry has none.
  std::string ValueFromIndex(std::size_t i) const;
  // The first entry whose name equals name, or -1.
  int IndexOfName(std::string_view name) const;
  // The value of the first entry named name; empty when there is none.
  std::string Values(std::string_view name) const;
  // Sets the value of the first entry named name, or appends "name=value";
  // an empty value removes the entry instead.
  void SetValue(std::string_view name, std::string_view value);

 private:
  std::string& NextSlot();
  template <unsigned char kLastBlank, bool kTabFields>
  void Split(std::string_view line, char delimiter);

  // items_[0, count_) are the entries; the rest are spare strings whose
  // capacity the next fill reuses.
  std::vector<std::string> items_;
  std::size_t count_ = 0;
  std::optional<char> delimiter_;
  std::optional<char> quote_char_;
  std::optional<char> name_value_separator_;
  bool case_sensitive_ = false;
};

// Comma-text splitting of word and column lists: SetDelimitedText with the
// delimiter "," and the double quote.
std::vector<std::string> CommaTextSplit(std::string_view text);

}  // namespace av
