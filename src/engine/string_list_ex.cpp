#include "engine/string_list_ex.h"

#include <cstdint>
#include <cstring>
#include <iterator>

#include "common/code_page.h"

namespace av {

namespace {

bool NamesEqual(std::string_view a, std::string_view b, bool case_sensitive) {
  return case_sensitive ? a == b : AnsiSameText(a, b);
}

// Within a line cut at its first NUL: a character skipped around fields,
// which also ends an unquoted field. When TAB separates the fields it is the
// delimiter only, never skipped, so that two TABs enclose an empty field.
template <unsigned char kLastBlank, bool kTabFields>
bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= kLastBlank && !(kTabFields && c == '\t');
}

// The end of an unquoted field: the first byte <= kLastBlank or equal to the
// delimiter. Fields of supplier lines run to hundreds of bytes, so eight bytes
// are tested at a time (the classic "has a byte less than n" and "has a zero
// byte" tests, exact for n <= 128) and only the word with a hit is walked
// byte by byte.
template <unsigned char kLastBlank, bool kTabFields>
const char* FindFieldEnd(const char* p, const char* end, char delimiter) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  const std::uint64_t delimiters = kOnes * static_cast<unsigned char>(delimiter);
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    const std::uint64_t blank = (word - kOnes * (kLastBlank + 1u)) & ~word & kHighs;
    const std::uint64_t other = word ^ delimiters;
    const std::uint64_t delimiter_hit = (other - kOnes) & ~other & kHighs;
    if ((blank | delimiter_hit) != 0) break;
    p += 8;
  }
  while (p < end && !IsBlank<kLastBlank, kTabFields>(*p) && *p != delimiter) ++p;
  return p;
}

}  // namespace

std::string& TStringListEx::NextSlot() {
  if (count_ == items_.size()) items_.emplace_back();
  return items_[count_++];
}

void TStringListEx::Add(std::string_view s) {
  NextSlot().assign(s);
}

void TStringListEx::Assign(std::span<const std::string> lines) {
  Clear();
  for (const std::string& line : lines) Add(line);
}

void TStringListEx::Delete(std::size_t i) {
  if (i >= count_) return;
  // Rotate the removed string to the spare end so its capacity stays.
  for (std::size_t k = i; k + 1 < count_; ++k) items_[k].swap(items_[k + 1]);
  --count_;
}

void TStringListEx::SetDelimitedText(std::string_view line) {
  Split<32, false>(line, Delimiter());
}

void TStringListEx::SetDelimitedTextKeepSpaces(std::string_view line) {
  Split<31, false>(line, Delimiter());
}

void TStringListEx::SetDelimitedTextTabs(std::string_view line) {
  Split<31, true>(line, '\t');
}

void TStringListEx::SetDelimitedTextForImport(std::string_view line) {
  if (Delimiter() == '\t') {
    SetDelimitedTextTabs(line);
  } else {
    SetDelimitedTextKeepSpaces(line);
  }
}

// Characters 1..kLastBlank are skipped before and between fields; an unquoted
// field ends at 0..kLastBlank or the delimiter. The line ends at its first
// NUL, so inside [p, end) a byte <= kLastBlank is always a skipped one
// (except the TAB of kTabFields, which is the delimiter).
template <unsigned char kLastBlank, bool kTabFields>
void TStringListEx::Split(std::string_view line, char delimiter) {
  Clear();
  if (line.empty()) return;  // also keeps a null data() away from memchr
  if (const void* nul = std::memchr(line.data(), '\0', line.size())) {
    line = line.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - line.data()));
  }
  const char quote = QuoteChar();
  const char* p = line.data();
  const char* const end = p + line.size();
  auto skip_blanks = [&] {
    while (p < end && IsBlank<kLastBlank, kTabFields>(*p)) ++p;
  };

  skip_blanks();
  while (p < end) {
    std::string& field = NextSlot();
    if (*p == quote) {
      // Each doubled quote stands for one; the first single quote closes the
      // field, and without one the field takes the rest of the line.
      field.clear();
      ++p;
      for (;;) {
        const void* hit = std::memchr(p, quote, static_cast<std::size_t>(end - p));
        if (hit == nullptr) {
          field.append(p, end);
          p = end;
          break;
        }
        const char* q = static_cast<const char*>(hit);
        if (q + 1 < end && q[1] == quote) {
          field.append(p, q + 1);
          p = q + 2;
          continue;
        }
        field.append(p, q);
        p = q + 1;
        break;
      }
    } else {
      const char* start = p;
      p = FindFieldEnd<kLastBlank, kTabFields>(p, end, delimiter);
      field.assign(start, p);
    }
    skip_blanks();
    if (p < end && *p == delimiter) {
      // Only a delimiter that ends the line makes a trailing empty field;
      // anything else after it starts the next field by itself.
      if (p + 1 == end) NextSlot().clear();
      ++p;
      skip_blanks();
    }
  }
}

std::string TStringListEx::Names(std::size_t i) const {
  if (i >= count_) return {};
  const std::string& s = items_[i];
  const std::size_t at = s.find(NameValueSeparator());
  return at == std::string::npos ? std::string() : s.substr(0, at);
}

std::string TStringListEx::ValueFromIndex(std::size_t i) const {
  if (i >= count_) return {};
  const std::string& s = items_[i];
  const std::size_t at = s.find(NameValueSeparator());
  return at == std::string::npos ? std::string() : s.substr(at + 1);
}

int TStringListEx::IndexOfName(std::string_view name) const {
  const char separator = NameValueSeparator();
  for (std::size_t i = 0; i < count_; ++i) {
    const std::string_view s = items_[i];
    const std::size_t at = s.find(separator);
    if (at != std::string_view::npos && NamesEqual(s.substr(0, at), name, case_sensitive_)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::string TStringListEx::Values(std::string_view name) const {
  const int i = IndexOfName(name);
  return i < 0 ? std::string() : ValueFromIndex(static_cast<std::size_t>(i));
}

void TStringListEx::SetValue(std::string_view name, std::string_view value) {
  const int i = IndexOfName(name);
  if (value.empty()) {
    if (i >= 0) Delete(static_cast<std::size_t>(i));
    return;
  }
  std::string entry;
  entry.reserve(name.size() + 1 + value.size());
  entry.append(name).push_back(NameValueSeparator());
  entry.append(value);
  if (i >= 0) {
    items_[static_cast<std::size_t>(i)] = std::move(entry);
  } else {
    NextSlot() = std::move(entry);
  }
}

std::vector<std::string> CommaTextSplit(std::string_view text) {
  TStringListEx list;
  list.SetDelimiter(',');
  list.SetQuoteChar('"');
  list.SetDelimitedText(text);
  return {std::make_move_iterator(list.begin()), std::make_move_iterator(list.end())};
}

}  // namespace av
