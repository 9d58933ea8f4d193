// Record files byte by byte for the scanner tests: records in the form our
// writer uses and in the other forms a reader accepts (several groups, wider
// integers, long strings for short texts, raw Windows-1252 bytes, wide
// strings), and plain damage. Main test thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/stream.h"
#include "engine/tx_writer.h"

namespace av::test {

// Values are Windows-1252 texts; the empty text is null.
using Values = std::vector<std::string>;

class RecordFileBuilder {
 public:
  RecordFileBuilder();

  // As TBinaryStreamFormat writes a record of text fields.
  void Usual(const Values& values);
  // Each group in turn: List, per group the integer and every value, 00.
  void Groups(const std::vector<Values>& groups);
  // The group's integer written as Int16 (03) with this value.
  void WideInteger(const Values& values, std::int16_t group);
  // Every value as a LongString (0C) of its Windows-1252 bytes.
  void LongStrings(const Values& values);
  // Every value as a ShortString (06) of its raw Windows-1252 bytes, even
  // with characters above 127.
  void RawAnsi(const Values& values);
  // Every value as a WideString (12 hex) of its UTF-16 characters.
  void Wide(const Values& values);
  // Bytes as they are (damage, or a record made by hand).
  void Raw(std::string_view bytes);

  // The record list's end, and the file's bytes.
  std::string Finish();
  // The file's bytes without the record list's end (a truncated file).
  std::string FinishTruncated();

 private:
  void Fields(const Values& values, char form);

  MemoryStream stream_;
  TXWriter writer_;
};

}  // namespace av::test
