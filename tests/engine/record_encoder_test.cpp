/*
 * Checks the hand-built record encoding byte for byte against what TXWriter writes for the same
 * values. It covers the frame of one record, text fields of many lengths and high bytes, and
 * FindHighByte. It also covers the path that stores UTF-8 input without decoding it and its
 * agreement with decoding, cutting and encoding. ByteBuffer growth, moving, shrinking and clearing
 * are checked last.
 */
#include "engine/record_encoder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/code_page.h"
#include "engine/csv_detect.h"
#include "engine/stream.h"
#include "engine/tx_writer.h"
#include "support/dataset_fixtures.h"

namespace av {
namespace {

using namespace std::string_literals;
using test::Hex;

// The bytes TXWriter writes for a text field: the null flag, then the value.
std::string WriterBytes(std::string_view text) {
  MemoryStream stream;
  {
    TXWriter writer(stream, 16384);
    // The flag is true for empty text, so "" is written as a null field with no value after it.
    writer.WriteBoolean(text.empty());
    if (!text.empty()) writer.WriteString(text);
    writer.Flush();
  }
  // The writer has already been destroyed at the end of the inner scope when the bytes are read
  // here.
  return stream.Bytes();
}

std::string FieldBytes(std::string_view text) {
  ByteBuffer out;
  AppendTextField(out, text);
  return std::string(out.view());
}

TEST(RecordEncoderTest, RecordFrame) {
  // The expected bytes show each field opened by its flag: 08 with a value after it, and 09 both
  // for the empty text and for the null field.
  ByteBuffer out;
  out.Append(kRecordFileHead);
  AppendRecordBegin(out);
  AppendTextField(out, "A1");
  AppendNullField(out);
  AppendTextField(out, "");
  AppendRecordEnd(out);
  out.Append(kRecordFileTail);
  // The record of the two string fields A1 and empty, plus one null field.
  EXPECT_EQ(Hex(out.view()), "54 50 46 30 01 01 02 00 08 06 02 41 31 09 09 00 00");
}

TEST(RecordEncoderTest, TextFieldsAreWhatTheWriterWrites) {
  const std::vector<std::string> texts = {"",
                                          "a",
                                          std::string(255, 'x'),
                                          std::string(256, 'x'),
                                          std::string(400, 'y'),
                                          Utf8ToAnsi("Größe"),
                                          "\x80",
                                          "\x81\x8D\x8F\x90\x9D",
                                          "\xFF",
                                          std::string(300, '\xE4'),
                                          "ab\x80"
                                          "cdefghijklmnopqrstuvwxyz0123456789\xFC",
                                          "0123456789abcdef\xDF"};
  for (const std::string& text : texts) {
    EXPECT_EQ(Hex(FieldBytes(text)), Hex(WriterBytes(text))) << Hex(text);
  }
  // Text holding € gets the three UTF-8 bytes of € as its value, and the four-byte length 5 counts
  // bytes, not the three characters.
  EXPECT_EQ(Hex(FieldBytes(Utf8ToAnsi("Gr€"))), "08 14 05 00 00 00 47 72 E2 82 AC");
}

TEST(RecordEncoderTest, FindHighByte) {
  // Lengths on both sides of 8 and 32 and past 64, plus 0, where the answer is the length itself.
  for (std::size_t length : {0u, 1u, 7u, 8u, 9u, 31u, 32u, 33u, 70u}) {
    const std::string ascii(length, 'a');
    EXPECT_EQ(FindHighByte(ascii), length);
    for (std::size_t at = 0; at < length; ++at) {
      std::string text = ascii;
      text[at] = '\x80';
      // A second high byte at the end checks that the first one is reported; when at is the last
      // index there is only one.
      if (at + 1 < length) text[length - 1] = '\xFF';
      EXPECT_EQ(FindHighByte(text), at) << length << " " << at;
    }
  }
}

// The long way: decode to Windows-1252 when it decodes, cut, encode.
std::string DecodedFieldBytes(std::string_view value, std::size_t size) {
  // Decodes, cuts to size and encodes: the slow path that the direct one must equal byte for byte.
  std::string text = DecodeUtf8OrKeep(value);
  if (text.size() > size) text.resize(size);
  return FieldBytes(text);
}

TEST(RecordEncoderTest, PlainUtf8IsStoredAsItCameAndAgreesWithTheLongWay) {
  struct Case {
    std::string utf8;
    std::size_t size;
    bool plain;
  };
  const std::string a99(99, 'a');
  // With 99 a and size 100 the cut falls after ä for a99 + ä ö, and after b for a99 + b ä, so the
  // kept text is then all ASCII; in a later case the invalid byte after the cut still makes the
  // input not plain.
  const std::vector<Case> cases = {
      {"D\xC3\xBC"
       "bel",
       100, true},
      {"\xE2\x82\xAC 5", 100, true},  // € takes three bytes
      {"\xC5\xA0"
       "koda \xC5\x93",
       100, true},                            // Š and œ lie above U+00FF
      {a99 + "\xC3\xA4\xC3\xB6", 100, true},  // cut after ä
      {a99 + "b\xC3\xA4", 100, true},         // cut before ä: plain ASCII
      {"\xC3\xA4" + a99 + "bc", 100, true},
      {"\xC3\xA4\xC3\xB6", 0, true},  // nothing kept: null
      {"\xC3\xA4", 1, true},
      {"\xC2\x80", 100, false},          // U+0080: not in the code page
      {"\xC2\x81", 100, true},           // an undefined byte keeps its value
      {"\xC1\x81", 100, false},          // overlong
      {"\xE0\x81\x81", 100, false},      // overlong three bytes
      {"\xEF\xBB\xBFx", 100, false},     // U+FEFF
      {"\xE2\x88\x9E", 100, false},      // ∞
      {"\xF0\x9F\x98\x80", 100, false},  // four bytes
      {"D\xFC"
       "bel",
       100, false},                        // Windows-1252
      {a99 + "\xC3\xA4\xFC", 100, false},  // bad after the cut
      {"\xC3", 100, false},
  };
  for (const Case& c : cases) {
    ByteBuffer out;
    const bool plain = AppendUtf8TextField(out, c.utf8, c.size);
    EXPECT_EQ(plain, c.plain) << Hex(c.utf8);
    if (plain) {
      EXPECT_EQ(Hex(out.view()), Hex(DecodedFieldBytes(c.utf8, c.size))) << Hex(c.utf8);
    } else {
      // When the input is not taken, nothing at all is appended.
      EXPECT_TRUE(out.empty());
    }
  }
}

TEST(RecordEncoderTest, ByteBufferGrowsAndKeepsItsBytes) {
  ByteBuffer buffer;
  std::string expected;
  for (int i = 0; i < 1000; ++i) {
    const std::string piece(static_cast<std::size_t>(i % 37), static_cast<char>('a' + i % 26));
    buffer.Append(piece);
    expected += piece;
  }
  EXPECT_EQ(buffer.view(), expected);
  ByteBuffer moved = std::move(buffer);
  EXPECT_EQ(moved.view(), expected);
  // The moved-from buffer is left with size 0.
  EXPECT_EQ(buffer.size(), 0u);
  moved.Shrink(3);
  EXPECT_EQ(moved.view(), expected.substr(0, 3));
  moved.clear();
  EXPECT_TRUE(moved.empty());
  // clear keeps the grown storage.
  EXPECT_GE(moved.capacity(), expected.size());
}

}  // namespace
}  // namespace av
