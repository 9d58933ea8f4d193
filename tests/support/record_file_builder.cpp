/*
 * Builds record-file bytes in a memory stream through one writer. The constructor opens the file's
 * record list, each record method appends one record, and Finish or FinishTruncated flushes and
 * hands back the bytes. Every record method but Raw wraps its fields in a list whose head is a
 * group integer. Fields then encodes each value in the form its caller picks by letter.
 */
#include "support/record_file_builder.h"

#include <cstring>

#include "common/code_page.h"

namespace av::test {

// The outer list opened here stays open until Finish writes its end; FinishTruncated never closes
// it.
RecordFileBuilder::RecordFileBuilder() : writer_(stream_, 1024) {
  writer_.WriteSignature();
  writer_.WriteListBegin();
}

// Every value is preceded by a boolean that is true for an empty value, and an empty value then
// gets no payload at all.
void RecordFileBuilder::Fields(const Values& values, char form) {
  for (const std::string& value : values) {
    writer_.WriteBoolean(value.empty());
    if (value.empty()) continue;
    switch (form) {
      case 'L': {
        writer_.WriteValue(ValueType::kLongString);
        const auto n = static_cast<std::uint32_t>(value.size());
        writer_.WriteBytes(&n, 4);
        writer_.WriteBytes(value.data(), value.size());
        break;
      }
      case 'R': {
        writer_.WriteValue(ValueType::kShortString);
        const auto n = static_cast<std::uint8_t>(value.size());
        writer_.WriteBytes(&n, 1);
        writer_.WriteBytes(value.data(), n);
        break;
      }
      case 'W': {
        writer_.WriteValue(ValueType::kWideString);
        // The count is of UTF-16 units, and each unit is written low byte first, so a
        // two-character text gives n = 2 followed by four bytes.
        const std::u16string wide = AnsiToUtf16(value);
        const auto n = static_cast<std::uint32_t>(wide.size());
        writer_.WriteBytes(&n, 4);
        for (const char16_t c : wide) {
          const std::uint8_t pair[2] = {static_cast<std::uint8_t>(c & 0xFF),
                                        static_cast<std::uint8_t>(c >> 8)};
          writer_.WriteBytes(pair, 2);
        }
        break;
      }
      default:
        // 'U' and any other letter leave the encoding to the writer's own string form.
        writer_.WriteString(value);
        break;
    }
  }
}

void RecordFileBuilder::Usual(const Values& values) {
  Groups({values});
}

void RecordFileBuilder::Groups(const std::vector<Values>& groups) {
  writer_.WriteListBegin();
  for (const Values& group : groups) {
    writer_.WriteInteger(0);
    Fields(group, 'U');
  }
  writer_.WriteListEnd();
}

void RecordFileBuilder::WideInteger(const Values& values, std::int16_t group) {
  writer_.WriteListBegin();
  writer_.WriteValue(ValueType::kInt16);
  writer_.WriteBytes(&group, 2);
  Fields(values, 'U');
  writer_.WriteListEnd();
}

void RecordFileBuilder::LongStrings(const Values& values) {
  writer_.WriteListBegin();
  writer_.WriteInteger(0);
  Fields(values, 'L');
  writer_.WriteListEnd();
}

void RecordFileBuilder::RawAnsi(const Values& values) {
  writer_.WriteListBegin();
  writer_.WriteInteger(0);
  Fields(values, 'R');
  writer_.WriteListEnd();
}

void RecordFileBuilder::Wide(const Values& values) {
  writer_.WriteListBegin();
  writer_.WriteInteger(0);
  Fields(values, 'W');
  writer_.WriteListEnd();
}

void RecordFileBuilder::Raw(std::string_view bytes) {
  writer_.WriteBytes(bytes.data(), bytes.size());
}

// Closes the list opened in the constructor, then flushes so the stream holds every byte.
std::string RecordFileBuilder::Finish() {
  writer_.WriteListEnd();
  writer_.Flush();
  return stream_.Bytes();
}

std::string RecordFileBuilder::FinishTruncated() {
  writer_.Flush();
  return stream_.Bytes();
}

}  // namespace av::test
