// Arbitrary bytes through every piece of the CSV tokenizer: the text-to-lines
// rule, both delimited-text splitters, comma-text splitting, separator
// detection, byte-order-mark removal, the per-value decoding and TCSVReader.
// The first byte picks the delimiter and the quote character (including the
// awkward ones: NUL, CR, blanks, the quote as delimiter). Nothing may crash,
// read out of bounds or loop forever.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "engine/csv_detect.h"
#include "engine/csv_reader.h"
#include "engine/string_list_ex.h"
#include "engine/text_lines.h"

namespace {

constexpr char kChars[] = {',', ';', '\t', '"', ' ', '\0', '\r', '\''};

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void SplitLines(std::string_view text, char delimiter, char quote) {
  std::vector<std::string_view> lines;
  av::SplitTextLines(text, lines);
  Check(lines.size() <= text.size());
  std::size_t line_bytes = 0;
  for (std::string_view line : lines) line_bytes += line.size();
  Check(line_bytes <= text.size());
  Check(av::SplitTextLines(text).size() == lines.size());

  av::TStringListEx list;
  list.SetDelimiter(delimiter);
  list.SetQuoteChar(quote);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = i == 0 ? av::StripUtf8Bom(lines[i]) : lines[i];
    if (i == 0) (void)av::DetectSeparator(line);
    list.SetDelimitedText(line);
    // Every field but a trailing empty one takes at least one byte.
    Check(list.size() <= line.size() + 1);
    list.SetDelimitedTextKeepSpaces(line);
    Check(list.size() <= line.size() + 1);
    for (const std::string& field : list) {
      Check(field.size() <= line.size());
      (void)av::DecodeUtf8OrKeep(field);
    }
  }
  (void)av::CommaTextSplit(text);
}

void ReadRows(std::string_view text, char separator) {
  av::TCSVReader reader(text, separator);
  reader.First();
  // Every row but the last consumes at least its CR and the byte after it.
  std::size_t rows = 0;
  while (!reader.Eof()) {
    Check(++rows <= text.size() / 2 + 1);
    for (int i = 0; i < reader.FieldCount(); ++i) {
      Check(reader.RawField(i).size() <= text.size());
      (void)reader.GetField(i);
    }
    reader.Next();
  }
  for (int i = 0; i < reader.FieldCount(); ++i) (void)reader.GetField(i);
  try {
    reader.Next();
  } catch (const av::Exception&) {
    // Reading past the end after the last row: expected.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t pick = data[0];
  const char delimiter = kChars[pick & 7];
  const char quote = (pick & 0x80) != 0 ? kChars[(pick >> 3) & 7] : '"';
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  SplitLines(text, delimiter, quote);
  ReadRows(text, delimiter);
  return 0;
}
