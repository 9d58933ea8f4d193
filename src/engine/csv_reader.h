// TCSVReader: a zero-copy row reader over a whole stream held in one buffer,
// used for the structure file of a record store. Rows end at CR (the byte
// after the CR, normally LF, is stepped over); fields are separated by one
// separator byte and may be double-quoted, with doubled quotes inside. Each
// field is kept as a span of raw bytes; text is copied only by GetField.
//
// The buffer always ends in CR NUL, so the last row needs no row end of its
// own, and reading the row whose CR is the final one sets Eof at once, with
// that row's fields available. The loop
//   reader.First(); while (!reader.Eof()) { use the row; reader.Next(); }
// therefore uses every row that is followed by CR LF, which is how the
// structure file is written; the empty row after the last CR LF arrives
// together with Eof.
//
// One reader belongs to one thread at a time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/stream.h"

namespace av {

class TCSVReader {
 public:
  static constexpr char kQuote = '"';
  static constexpr char kRowEnd = '\r';

  // Reads everything from the stream's position to its end.
  TCSVReader(Stream& stream, char separator);
  // Over a copy of content.
  TCSVReader(std::string_view content, char separator);
  TCSVReader(const TCSVReader&) = delete;
  TCSVReader& operator=(const TCSVReader&) = delete;

  // Rewinds and reads the first row.
  void First();
  // Reads the next row. Throws av::Exception "Try to read past eof" once the
  // row that came with Eof has been read.
  void Next();

  bool Eof() const { return eof_; }
  int FieldCount() const { return static_cast<int>(field_count_); }
  int RowIndex() const { return row_index_; }
  // The text of field n (0-based) of the current row: a quoted field without
  // its first and last byte and with doubled quotes made single; any other
  // field as it stands. Throws av::Exception when n is not a field.
  std::string GetField(int n) const;
  // The raw bytes of field n, quotes included; valid until Next or First.
  std::string_view RawField(int n) const;

 private:
  struct Field {
    const char* start;
    std::size_t length;
  };

  void Init(char separator);
  void Rewind();
  // Appends a field, growing the table by doubling (separator) or by one
  // (row end) when it is full.
  void StoreField(const char* start, const char* end, bool at_separator);
  // p is at an opening quote; returns the byte after the closing quote, or
  // the final NUL (setting Eof) when there is none.
  const char* SkipQuoted(const char* p);

  std::string buffer_;  // content, CR, NUL
  const char* position_ = nullptr;
  char separator_ = ',';
  std::vector<Field> fields_;  // size() is the table's room
  std::size_t field_count_ = 0;
  int row_index_ = -1;
  bool last_row_ = false;
  bool eof_ = false;
};

}  // namespace av
