#include "engine/csv_reader.h"

#include <cstdint>

#include "common/error.h"

namespace av {

namespace {

constexpr std::size_t kInitialFieldRoom = 100;

}  // namespace

TCSVReader::TCSVReader(Stream& stream, char separator) {
  const std::int64_t remaining = stream.Size() - stream.Position();
  const std::size_t expected = remaining > 0 ? static_cast<std::size_t>(remaining) : 0;
  buffer_.reserve(expected + 2);
  buffer_.resize(expected);
  std::size_t used = 0;
  while (used < expected) {
    const std::size_t got = stream.Read(buffer_.data() + used, expected - used);
    if (got == 0) break;
    used += got;
  }
  buffer_.resize(used);
  // The size is only what the stream reported; take whatever else it has.
  char more[4096];
  for (std::size_t got; (got = stream.Read(more, sizeof more)) > 0;) buffer_.append(more, got);
  Init(separator);
}

TCSVReader::TCSVReader(std::string_view content, char separator) {
  buffer_.reserve(content.size() + 2);
  buffer_.assign(content);
  Init(separator);
}

void TCSVReader::Init(char separator) {
  buffer_.push_back(kRowEnd);
  buffer_.push_back('\0');
  separator_ = separator;
  fields_.resize(kInitialFieldRoom);
  Rewind();
}

void TCSVReader::Rewind() {
  position_ = buffer_.data();
  field_count_ = 0;
  row_index_ = -1;
  last_row_ = false;
  eof_ = false;
}

void TCSVReader::First() {
  Rewind();
  Next();
}

void TCSVReader::StoreField(const char* start, const char* end, bool at_separator) {
  if (field_count_ == fields_.size()) {
    fields_.resize(at_separator ? fields_.size() * 2 : fields_.size() + 1);
  }
  fields_[field_count_++] = Field{start, static_cast<std::size_t>(end - start)};
}

const char* TCSVReader::SkipQuoted(const char* p) {
  ++p;
  for (;;) {
    const char c = *p;
    if (c == '\0') {
      eof_ = true;
      return p;
    }
    if (c == kQuote) {
      // Safe: *p is not the final NUL, so p[1] is inside the buffer.
      if (p[1] != kQuote) return p + 1;
      p += 2;
      continue;
    }
    ++p;
  }
}

void TCSVReader::Next() {
  field_count_ = 0;
  const char* const row = position_;
  const char* start = row;
  const char* p = row;
  if (last_row_) {
    if (eof_) throw Exception("Try to read past eof");
    eof_ = true;
    return;
  }
  if (*p == kQuote) p = SkipQuoted(p);
  for (;;) {
    const char c = *p;
    if (c == '\0') {
      // A NUL in the content, or a quote never closed: the row stays as far
      // as it was read.
      eof_ = true;
      return;
    }
    if (c == kRowEnd) break;
    if (c == separator_) {
      StoreField(start, p, true);
      ++p;
      if (*p == '\0') {
        eof_ = true;
        return;
      }
      start = p;
      if (*p == kQuote) p = SkipQuoted(p);
      continue;
    }
    ++p;
  }
  // A row that is only its CR has no fields; otherwise the last field runs
  // up to the CR, even when it is empty.
  if (p != row) StoreField(start, p, false);
  if (p[1] == '\0') {
    last_row_ = true;
    eof_ = true;
  } else {
    position_ = p + 2;
  }
  ++row_index_;
}

std::string_view TCSVReader::RawField(int n) const {
  if (n < 0 || static_cast<std::size_t>(n) >= field_count_) {
    throw Exception("Field index out of range: " + std::to_string(n));
  }
  const Field& f = fields_[static_cast<std::size_t>(n)];
  return {f.start, f.length};
}

std::string TCSVReader::GetField(int n) const {
  const std::string_view raw = RawField(n);
  if (raw.empty() || raw.front() != kQuote) return std::string(raw);
  // Drop the quotes at both ends, then make each doubled quote single.
  const std::string_view inner =
      raw.size() >= 2 ? raw.substr(1, raw.size() - 2) : std::string_view();
  std::string text;
  text.reserve(inner.size());
  for (std::size_t i = 0; i < inner.size(); ++i) {
    text.push_back(inner[i]);
    if (inner[i] == kQuote && i + 1 < inner.size() && inner[i + 1] == kQuote) ++i;
  }
  return text;
}

}  // namespace av
