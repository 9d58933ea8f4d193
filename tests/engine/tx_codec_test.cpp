/*
 * Tests a tagged binary codec in both directions. TXWriter puts each value behind a one-byte tag,
 * picks the integer and string tags from the value's range, length and content, and collects the
 * bytes in a buffer that reaches the stream only when it is full, on Flush, on SetPosition or on
 * destruction. TXReader reads the same tags through its own refill buffer. It keeps a logical
 * Position that does not depend on the buffer size, and it reports wrong tags and short input with
 * EReadError messages. The tests compare exact bytes, count stream calls through CountingStream,
 * round-trip values and check the lenient UTF-8 decoder that the reader's UTF-8 tag relies on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "common/code_page.h"
#include "engine/stream.h"
#include "engine/tx_reader.h"
#include "engine/tx_writer.h"
#include "engine/utf8_lenient.h"
#include "support/dataset_fixtures.h"

namespace av {
namespace {

// "02 7F" -> the two bytes.
std::string Bytes(std::string_view hex) { return test::Unhex(hex); }
using test::Hex;

// A memory stream that counts the calls the codec makes.
class CountingStream : public MemoryStream {
 public:
  using MemoryStream::MemoryStream;
  // Counting calls rather than bytes shows how often the codec's buffering actually reaches the
  // stream.
  std::size_t Read(void* buffer, std::size_t count) override {
    ++reads;
    return MemoryStream::Read(buffer, count);
  }
  void Write(const void* buffer, std::size_t count) override {
    ++writes;
    MemoryStream::Write(buffer, count);
  }
  // Public counters that start at zero for each stream; the tests read them directly after the
  // codec has run.
  int reads = 0;
  int writes = 0;
};

// A stream whose writes fail.
class BrokenStream : public MemoryStream {
 public:
  // Every write throws, so any flush that reaches this stream fails; this is how the tests reach
  // the writer's error paths.
  void Write(const void*, std::size_t) override { throw Exception("disk full"); }
};

// The writer lives in an inner scope, so its destructor flushes the buffered bytes into the stream
// before Bytes() copies them. Without that scope the result would miss whatever was still waiting
// in the 16384-byte buffer.
std::string Written(const std::function<void(TXWriter&)>& write) {
  MemoryStream stream;
  {
    TXWriter writer(stream, 16384);
    write(writer);
  }
  return stream.Bytes();
}

// The message of the EReadError that `read` throws, or "" when none.
std::string ReadError(const std::function<void()>& read) {
  // Only EReadError is caught: any other exception leaves the test, and a read that succeeds
  // yields "".
  try {
    read();
  } catch (const EReadError& error) {
    return error.what();
  }
  return "";
}

// ---------------------------------------------------------------- writer

TEST(TXWriter, WritesTheDocumentedBytes) {
  struct Case {
    std::function<void(TXWriter&)> write;
    const char* hex;
  };
  // Integer tags follow the value's range: 02 plus one byte for -128..127, 03 plus two
  // little-endian bytes for -32768..32767, and 04 plus four bytes beyond that. For example 128 no
  // longer fits a signed byte, so it becomes 03 with 0x0080 written low byte first (80 00); -129
  // is 0xFF7F, written as 7F FF. WriteInt64 uses tag 13 with eight bytes even for 1. Strings with
  // only bytes below 128 use tag 06 with a one-byte length. Any higher byte switches to tag 14
  // with a four-byte length of the UTF-8 form, so "\xE4" gives length 2 and C3 A4.
  const Case cases[] = {
      {[](TXWriter& w) { w.WriteSignature(); }, "54 50 46 30"},
      {[](TXWriter& w) { w.WriteListBegin(); }, "01"},
      {[](TXWriter& w) { w.WriteListEnd(); }, "00"},
      {[](TXWriter& w) { w.WriteBoolean(true); }, "09"},
      {[](TXWriter& w) { w.WriteBoolean(false); }, "08"},
      {[](TXWriter& w) { w.WriteInteger(0); }, "02 00"},
      {[](TXWriter& w) { w.WriteInteger(127); }, "02 7F"},
      {[](TXWriter& w) { w.WriteInteger(-128); }, "02 80"},
      {[](TXWriter& w) { w.WriteInteger(128); }, "03 80 00"},
      {[](TXWriter& w) { w.WriteInteger(-129); }, "03 7F FF"},
      {[](TXWriter& w) { w.WriteInteger(32767); }, "03 FF 7F"},
      {[](TXWriter& w) { w.WriteInteger(-32768); }, "03 00 80"},
      {[](TXWriter& w) { w.WriteInteger(32768); }, "04 00 80 00 00"},
      {[](TXWriter& w) { w.WriteInteger(-32769); }, "04 FF 7F FF FF"},
      {[](TXWriter& w) { w.WriteInteger(std::numeric_limits<std::int32_t>::min()); },
       "04 00 00 00 80"},
      {[](TXWriter& w) { w.WriteInt64(1); }, "13 01 00 00 00 00 00 00 00"},
      {[](TXWriter& w) { w.WriteInt64(-2); }, "13 FE FF FF FF FF FF FF FF"},
      {[](TXWriter& w) { w.WriteInt64(0x0102030405060708); }, "13 08 07 06 05 04 03 02 01"},
      {[](TXWriter& w) { w.WriteFloat(1.0); }, "05 00 00 00 00 00 00 00 80 FF 3F"},
      {[](TXWriter& w) { w.WriteFloat(-2.5); }, "05 00 00 00 00 00 00 00 A0 00 C0"},
      {[](TXWriter& w) { w.WriteString(""); }, "06 00"},
      {[](TXWriter& w) { w.WriteString("A1"); }, "06 02 41 31"},
      {[](TXWriter& w) { w.WriteString("\xE4"); }, "14 02 00 00 00 C3 A4"},     // ä
      {[](TXWriter& w) { w.WriteString("\x80"); }, "14 03 00 00 00 E2 82 AC"},  // €
      {[](TXWriter& w) {
         // The length 4 counts UTF-8 bytes (a, the two bytes of ü, b), not the three input bytes.
         w.WriteString(
             "a\xFC"
             "b");
       },
       "14 04 00 00 00 61 C3 BC 62"},                                        // ü
      {[](TXWriter& w) { w.WriteString("\x81"); }, "14 02 00 00 00 C2 81"},  // undefined byte
      // The record of two string fields "A1" and the empty (null) text.
      {[](TXWriter& w) {
         // Each value keeps its own tag, so a record's bytes are just the single-value encodings
         // above written one after another.
         w.WriteListBegin();
         w.WriteInteger(0);
         w.WriteBoolean(false);
         w.WriteString("A1");
         w.WriteBoolean(true);
         w.WriteListEnd();
       },
       "01 02 00 08 06 02 41 31 09 00"},
      // The empty store.
      {[](TXWriter& w) {
         // The signature comes first; an empty store is the signature followed by a list that
         // closes at once.
         w.WriteSignature();
         w.WriteListBegin();
         w.WriteListEnd();
       },
       "54 50 46 30 01 00"},
  };
  // Each case runs on a fresh stream, so the outputs never mix.
  for (const auto& c : cases) EXPECT_EQ(Hex(Written(c.write)), c.hex);
}

TEST(TXWriter, StringLengthDecidesTheTag) {
  // 255 bytes still fit the one-byte length of tag 06, written as FF.
  const std::string s255(255, 'x');
  EXPECT_EQ(Written([&](TXWriter& w) { w.WriteString(s255); }), "\x06\xFF" + s255);
  // 256 needs more than one length byte, so tag 0C takes a four-byte little-endian length: 256 =
  // 0x00000100 gives 00 01 00 00.
  const std::string s256(256, 'x');
  EXPECT_EQ(Written([&](TXWriter& w) { w.WriteString(s256); }), Bytes("0C 00 01 00 00") + s256);
  // 70000 = 0x00011170, written low byte first as 70 11 01 00.
  const std::string s70000(70000, 'y');
  EXPECT_EQ(Written([&](TXWriter& w) { w.WriteString(s70000); }), Bytes("0C 70 11 01 00") + s70000);
  // Non-ASCII wins over the length: 200 umlauts are 400 UTF-8 bytes.
  const std::string umlauts(200, '\xF6');
  std::string utf8;
  for (int i = 0; i < 200; ++i) utf8 += "\xC3\xB6";
  // 400 = 0x190 gives the length bytes 90 01 00 00, although 200 input bytes would have fitted tag
  // 06.
  EXPECT_EQ(Written([&](TXWriter& w) { w.WriteString(umlauts); }), Bytes("14 90 01 00 00") + utf8);
}

// Checks every byte from 128 to 255 at once against AnsiToUtf8, so the writer's conversion and the
// code page table cannot drift apart.
TEST(TXWriter, Utf8OfEveryAnsiByteMatchesTheCodePageTable) {
  std::string all;
  for (int b = 128; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string utf8 = AnsiToUtf8(all);
  std::string expected = Bytes("14");
  const auto n = static_cast<std::uint32_t>(utf8.size());
  // Shifts out one byte of the 32-bit length per step, lowest first, to match the writer's
  // little-endian count.
  for (int i = 0; i < 4; ++i) expected.push_back(static_cast<char>(n >> (8 * i)));
  EXPECT_EQ(Written([&](TXWriter& w) { w.WriteString(all); }), expected + utf8);
}

TEST(TXWriter, CollectsBytesUntilTheBufferIsFull) {
  CountingStream stream;
  TXWriter writer(stream, 8);
  writer.WriteInteger(1);     // 2 bytes
  writer.WriteInteger(1000);  // 3 bytes
  // 2 + 3 = 5 bytes still fit the 8-byte buffer, so nothing has reached the stream yet, while
  // Position already counts them.
  EXPECT_EQ(stream.writes, 0);
  EXPECT_EQ(writer.Position(), 5);
  writer.WriteInteger(100000);  // 5 bytes: the buffer fills and is written
  EXPECT_EQ(stream.writes, 1);
  // One full 8-byte buffer went out; the last 2 of the 10 bytes are still waiting, yet Position
  // counts all 10.
  EXPECT_EQ(stream.Size(), 8);
  EXPECT_EQ(writer.Position(), 10);
  writer.Flush();
  EXPECT_EQ(stream.writes, 2);
  // 100000 = 0x000186A0 shows up as A0 86 01 00 after tag 04.
  EXPECT_EQ(Hex(stream.Bytes()), "02 01 03 E8 03 04 A0 86 01 00");
  writer.Flush();  // nothing waiting: no call
  EXPECT_EQ(stream.writes, 2);
}

TEST(TXWriter, ManyValuesCostFewStreamCalls) {
  CountingStream stream;
  {
    TXWriter writer(stream, 16384);
    // Each "abc" costs 06, 03 and three bytes, that is 5 bytes.
    for (int i = 0; i < 10000; ++i) writer.WriteString("abc");  // 50000 bytes
  }
  // 10000 × 5 = 50000 bytes. Three full 16384-byte buffers make 49152, and the destructor's flush
  // writes the remaining 848.
  EXPECT_EQ(stream.Size(), 50000);
  EXPECT_EQ(stream.writes, 4);  // three full buffers and the rest
}

TEST(TXWriter, DestructorFlushesAndSwallowsErrorsFlushReports) {
  MemoryStream stream;
  {
    TXWriter writer(stream, 100);
    // The destructor alone must write the pending byte; nothing calls Flush here.
    writer.WriteBoolean(true);
  }
  EXPECT_EQ(Hex(stream.Bytes()), "09");

  BrokenStream broken;
  {
    TXWriter writer(broken, 100);
    writer.WriteBoolean(true);
    // An explicit Flush passes the stream's exception on to the caller.
    EXPECT_THROW(writer.Flush(), Exception);
    // Leaves a byte waiting, so the destructor's own flush hits the failing stream again and has
    // to absorb the error.
    writer.WriteBoolean(false);
  }  // must not throw
}

TEST(TXWriter, SetPositionFlushesAndMovesTheStream) {
  MemoryStream stream;
  TXWriter writer(stream, 100);
  writer.WriteString("abcd");
  // SetPosition first writes the six waiting bytes 06 04 a b c d and then moves the stream to
  // offset 2.
  writer.SetPosition(2);
  writer.WriteString("");
  writer.Flush();
  // The empty string's 06 00 overwrote "ab" at offsets 2 and 3; "cd" remains from the first write.
  EXPECT_EQ(Hex(stream.Bytes()), "06 04 06 00 63 64");
}

// ---------------------------------------------------------------- reader

TEST(TXReader, ReadsTheStoredRecordAndTheEmptyStore) {
  // Signature, outer list 01, the record from the writer test, the record's 00 and the outer
  // list's 00: 16 bytes in all.
  MemoryStream stream(Bytes("54 50 46 30 01 01 02 00 08 06 02 41 31 09 00 00"));
  TXReader reader(stream, 16384);
  reader.ReadSignature();
  reader.ReadListBegin();
  // EndOfList only peeks at the next tag; it does not move past it.
  EXPECT_FALSE(reader.EndOfList());
  reader.ReadListBegin();
  EXPECT_EQ(reader.ReadInteger(), 0);
  EXPECT_FALSE(reader.ReadBoolean());
  EXPECT_EQ(reader.ReadString(), "A1");
  EXPECT_TRUE(reader.ReadBoolean());
  EXPECT_TRUE(reader.EndOfList());
  EXPECT_TRUE(reader.EndOfList());  // not consumed
  reader.ReadListEnd();
  EXPECT_TRUE(reader.EndOfList());
  reader.ReadListEnd();
  // 16 means every byte was consumed, including both list ends.
  EXPECT_EQ(reader.Position(), 16);

  MemoryStream empty(Bytes("54 50 46 30 01 00"));
  TXReader empty_reader(empty, 16384);
  empty_reader.ReadSignature();
  empty_reader.ReadListBegin();
  EXPECT_TRUE(empty_reader.EndOfList());
  empty_reader.ReadListEnd();
}

TEST(TXReader, NumbersOfEveryIntegerTag) {
  struct Case {
    const char* hex;
    std::int64_t value;
  };
  const Case cases[] = {
      {"02 7F", 127},
      {"02 80", -128},
      {"02 FF", -1},
      {"03 80 00", 128},
      {"03 00 80", -32768},
      {"04 FF 7F FF FF", -32769},
      {"04 00 00 00 80", std::numeric_limits<std::int32_t>::min()},
  };
  for (const auto& c : cases) {
    // Three streams, because each reader consumes the bytes it reads.
    MemoryStream a(Bytes(c.hex)), b(Bytes(c.hex)), f(Bytes(c.hex));
    EXPECT_EQ(TXReader(a, 16).ReadInteger(), c.value) << c.hex;
    // ReadInt64 and ReadFloat accept the short integer tags 02 to 04 as well.
    EXPECT_EQ(TXReader(b, 16).ReadInt64(), c.value) << c.hex;
    EXPECT_EQ(TXReader(f, 16).ReadFloat(), static_cast<double>(c.value)) << c.hex;
  }
  // Two tag-13 values. The second has the bytes 00 … 10 00, which read low byte first give
  // 0x0010000000000000 = 2^52; the 4-byte buffer forces refills in the middle of each value.
  MemoryStream int64(Bytes("13 FE FF FF FF FF FF FF FF 13 00 00 00 00 00 00 10 00"));
  TXReader reader(int64, 4);
  EXPECT_EQ(reader.ReadInt64(), -2);
  EXPECT_EQ(reader.ReadFloat(), 4503599627370496.0);  // 2^52 from tag 19
}

TEST(TXReader, FloatsFromTheExtendedTag) {
  // An integer followed by two tag-05 values with ten payload bytes each; ReadFloat turns each
  // into a double.
  MemoryStream stream(
      Bytes("02 05 05 00 00 00 00 00 00 00 A0 00 C0 05 00 D0 CC CC CC CC CC CC FB 3F"));
  TXReader reader(stream, 16384);
  EXPECT_EQ(reader.ReadFloat(), 5.0);  // 02 05 is the integer 5
  EXPECT_EQ(reader.ReadFloat(), -2.5);
  EXPECT_EQ(reader.ReadFloat(), 0.1);
}

TEST(TXReader, StringsOfEveryTextTag) {
  const std::string s300(300, 'q');
  struct Case {
    std::string bytes;
    std::string text;
  };
  // Tags 06 and 0C return the stored bytes unchanged. Tag 14 is decoded from UTF-8 into the byte
  // code page, and a code point the code page cannot hold becomes "?". Malformed UTF-8 yields "".
  // Tag 12 carries a four-byte count of 16-bit little-endian units, so "12 03" is followed by six
  // bytes; for example AC 20 is U+20AC, which maps to the byte 80.
  const Case cases[] = {
      {Bytes("06 00"), ""},
      {Bytes("06 03 41 E4 42"),
       "A\xE4"
       "B"},  // bytes as they are, even above 127
      {Bytes("0C 2C 01 00 00") + s300, s300},
      {Bytes("0C 00 00 00 00"), ""},
      {Bytes("14 02 00 00 00 C3 A4"), "\xE4"},
      {Bytes("14 06 00 00 00 E2 82 AC 41 C3 9F"),
       "\x80"
       "A\xDF"},                             // € A ß
      {Bytes("14 02 00 00 00 C4 80"), "?"},  // U+0100
      {Bytes("14 02 00 00 00 C3 41"), ""},   // bad continuation
      {Bytes("14 02 00 00 00 41 C3"), ""},   // lead at the end
      {Bytes("14 03 00 00 00 E2 82 41"), ""},
      {Bytes("14 01 00 00 00 80"), ""},  // a lone continuation byte is a lead
      {Bytes("12 03 00 00 00 41 00 E4 00 AC 20"), "A\xE4\x80"},
      {Bytes("12 01 00 00 00 00 01"), "?"},
      {Bytes("12 02 00 00 00 3D D8 00 DE"), "?"},  // one surrogate pair, one "?"
  };
  for (const auto& c : cases) {
    MemoryStream stream(c.bytes);
    TXReader reader(stream, 16384);
    EXPECT_EQ(reader.ReadString(), c.text) << Hex(c.bytes);
    // Position after the whole value, even where decoding produced "" or "?", shows that the full
    // payload is always consumed.
    EXPECT_EQ(reader.Position(), static_cast<std::int64_t>(c.bytes.size())) << Hex(c.bytes);
  }
}

TEST(TXReader, WideStrings) {
  struct Case {
    std::string bytes;
    std::u16string text;
  };
  // ReadWideString widens the byte tags through the code page and decodes tag 14 leniently. A
  // 3-byte buffer makes most of these values span a refill.
  const Case cases[] = {
      {Bytes("06 02 41 E4"), u"A\u00E4"},  // widened from Windows-1252
      {Bytes("0C 01 00 00 00 80"), u"\u20AC"},
      {Bytes("12 02 00 00 00 41 00 00 01"), u"A\u0100"},
      {Bytes("14 03 00 00 00 E2 82 AC"), u"\u20AC"},
      {Bytes("14 02 00 00 00 C0 80"), std::u16string(1, u'\0')},                // overlong passes
      {Bytes("14 03 00 00 00 F0 9F 98"), std::u16string(1, char16_t{0x07D8})},  // cut to 16 bits
      {Bytes("14 01 00 00 00 C3"), u""},
  };
  for (const auto& c : cases) {
    MemoryStream stream(c.bytes);
    TXReader reader(stream, 3);
    // A lone lead byte at the end of the payload yields an empty result rather than an error.
    EXPECT_EQ(reader.ReadWideString(), c.text) << Hex(c.bytes);
    EXPECT_EQ(reader.Position(), static_cast<std::int64_t>(c.bytes.size()));
  }
}

TEST(TXReader, ReadStringIntoReusesTheCapacity) {
  MemoryStream stream(Bytes("06 02 41 42 14 02 00 00 00 C3 A4 0C 01 00 00 00 43"));
  TXReader reader(stream, 16384);
  std::string out;
  out.reserve(100);
  const char* data = out.data();
  // ReadStringInto assigns into the caller's string, whatever the tag.
  reader.ReadStringInto(out);
  EXPECT_EQ(out, "AB");
  reader.ReadStringInto(out);
  EXPECT_EQ(out, "\xE4");
  reader.ReadStringInto(out);
  EXPECT_EQ(out, "C");
  // The same data pointer after three reads of tags 06, 14 and 0C shows that the reserved 100
  // bytes were reused and nothing was reallocated.
  EXPECT_EQ(out.data(), data);
}

TEST(TXReader, FailureMessages) {
  struct Case {
    const char* hex;
    std::function<void(TXReader&)> read;
    const char* message;
  };
  // "At n" gives the stream's position after buffering, not the reader's logical one. ValueType 1
  // stands for a list begin and 0 for a list end, and ReadInt64 and ReadFloat report under the
  // ReadInteger name.
  const Case cases[] = {
      {"54 50 46 31 01 00", [](TXReader& r) { r.ReadSignature(); },
       "TXReader.EReadError: SInvalidImage At 6"},
      // The integer is skipped first; the stream then stands after the
      // buffered bytes (all of them here).
      {"02 05", [](TXReader& r) { r.ReadListBegin(); },
       "TXReader.EReadError: SInvalidPropertyValue: TXReader.CheckValue ValueType: 1 "
       "Stream.Size=2 At 2"},
      {"01 02 05 00", [](TXReader& r) { r.ReadListEnd(); },
       "TXReader.EReadError: SInvalidPropertyValue: TXReader.CheckValue ValueType: 0 "
       "Stream.Size=4 At 4"},
      {"02 05", [](TXReader& r) { r.ReadBoolean(); },
       "TXReader.EReadError: SInvalidPropertyValue: TXReader.ReadBoolean Stream.Size=2 At 2"},
      {"08", [](TXReader& r) { r.ReadInteger(); },
       "TXReader.EReadError: SInvalidPropertyValue: TXReader.ReadInteger ReadValue invalid "
       "Stream.Size=1 At 1"},
      {"06 00", [](TXReader& r) { r.ReadInt64(); },
       "TXReader.EReadError: SInvalidPropertyValue: TXReader.ReadInteger ReadValue invalid "
       "Stream.Size=2 At 2"},
      {"09", [](TXReader& r) { r.ReadFloat(); },
       "TXReader.EReadError: SInvalidPropertyValue: TXReader.ReadInteger ReadValue invalid "
       "Stream.Size=1 At 1"},
      {"02 05", [](TXReader& r) { r.ReadString(); },
       "TXReader.EReadError: SInvalidPropertyValue: TXReader.ReadString ReadValue invalid "
       "Stream.Size=2 At 2"},
      {"07 00", [](TXReader& r) { r.ReadString(); },
       "TXReader.EReadError: SInvalidPropertyValue: TXReader.ReadString ReadValue invalid "
       "Stream.Size=2 At 2"},
      {"08", [](TXReader& r) { r.ReadWideString(); },
       "TXReader.EReadError: SInvalidPropertyValue: TXReader.ReadWideString ReadValue invalid "
       "Stream.Size=1 At 1"},
  };
  for (const auto& c : cases) {
    MemoryStream stream(Bytes(c.hex));
    TXReader reader(stream, 16384);
    // Each case gets a fresh reader with a buffer large enough to hold all its bytes.
    EXPECT_EQ(ReadError([&] { c.read(reader); }), c.message) << c.hex;
  }
}

TEST(TXReader, FailedListBeginSkipsTheValueAndReportsTheStreamPosition) {
  // With a 3-byte buffer the stream stands at 3 after the first refill: the
  // message names the stream's position, not the logical one.
  MemoryStream stream(Bytes("02 05 06 01 41 00"));
  TXReader reader(stream, 3);
  EXPECT_EQ(ReadError([&] { reader.ReadListBegin(); }),
            "TXReader.EReadError: SInvalidPropertyValue: TXReader.CheckValue ValueType: 1 "
            "Stream.Size=6 At 3");
  // The logical position has moved past the integer 02 05, so the next read starts at the string.
  EXPECT_EQ(reader.Position(), 2);
  EXPECT_EQ(reader.ReadString(), "A");
  // ReadListEnd succeeds on the trailing 00 even though ReadListBegin failed.
  reader.ReadListEnd();
}

TEST(TXReader, ShortStreamFailsWithSReadError) {
  using Read = std::function<void(TXReader&)>;
  const Read signature = [](TXReader& r) { r.ReadSignature(); };
  const Read integer = [](TXReader& r) { r.ReadInteger(); };
  const Read int64 = [](TXReader& r) { r.ReadInt64(); };
  const Read real = [](TXReader& r) { r.ReadFloat(); };
  const Read text = [](TXReader& r) { r.ReadString(); };
  const Read wide = [](TXReader& r) { r.ReadWideString(); };
  struct Case {
    const char* hex;
    Read read;
  };
  const Case cases[] = {
      {"", [](TXReader& r) { r.EndOfList(); }},
      {"", signature},
      {"54 50", signature},
      {"02", integer},
      {"04 01 02", integer},
      {"13 01", int64},
      {"05 00 00 00 00", real},
      {"06 05 41 42", text},
      {"0C 03 00", text},
      {"0C FF FF FF 7F 41", text},  // 2 GB announced, 1 byte there
      {"14 05 00 00 00 C3", text},
      {"12 02 00 00 00 41", text},
      {"12 02 00 00 00 41", wide},
      {"14 FF FF FF FF 41", wide},
  };
  for (const auto& c : cases) {
    // Buffer 3 makes the missing bytes turn up during a refill; 16384 makes them turn up after the
    // first and only fill.
    for (std::size_t buffer : {std::size_t{3}, std::size_t{16384}}) {
      MemoryStream stream(Bytes(c.hex));
      TXReader reader(stream, buffer);
      EXPECT_EQ(ReadError([&] { c.read(reader); }), "SReadError") << c.hex << " buffer " << buffer;
    }
  }
}

TEST(TXReader, SkipValuePassesOverEveryKindOfValue) {
  struct Case {
    const char* hex;  // one value; the test appends a marker byte 2A
  };
  // Payload sizes seen here: 05 takes ten bytes, 0F four, and 10, 11 and 13 eight. 0A, 0C, 12 and
  // 14 take a four-byte count (12 counts two-byte units). 06 and 07 take a one-byte length. 08,
  // 09, 0D and every tag from 15 up take nothing.
  const Case cases[] = {
      {"00"},
      {"01 00"},
      {"01 02 05 06 01 41 01 09 01 00 00 13 01 02 03 04 05 06 07 08 00"},  // nested lists
      {"02 FF"},
      {"03 01 02"},
      {"04 01 02 03 04"},
      {"05 00 00 00 00 00 00 00 80 FF 3F"},
      {"06 03 61 62 63"},
      {"07 02 61 62"},
      {"08"},
      {"09"},
      {"0A 03 00 00 00 00 01 02"},
      {"0B 01 61 02 62 63 00"},  // set of "a", "bc"
      {"0B 00"},                 // empty set
      {"0C 02 00 00 00 61 62"},
      {"0D"},
      // Collection: an item with index 7 and the properties A="B" and
      // L=(list of 1), an item without index and without properties.
      {"0E 02 07 01 01 41 06 01 42 01 4C 01 02 01 00 00 01 00 00"},
      {"0E 03 07 00 01 01 41 0E 01 00 00 00 00"},  // collection inside a property
      {"0E 00"},
      {"0F 01 02 03 04"},
      {"10 01 02 03 04 05 06 07 08"},
      {"11 01 02 03 04 05 06 07 08"},
      {"12 02 00 00 00 41 00 42 00"},
      {"13 01 02 03 04 05 06 07 08"},
      {"14 02 00 00 00 C3 A4"},
      {"15"},  // tags beyond the table have no payload
      {"FF"},
  };
  for (const auto& c : cases) {
    const std::string value = Bytes(c.hex);
    // Buffer 1 forces a refill for every byte, which tests each boundary inside a value.
    for (std::size_t buffer : {std::size_t{1}, std::size_t{3}, std::size_t{16384}}) {
      MemoryStream stream(value + "\x2A");
      TXReader reader(stream, buffer);
      reader.SkipValue();
      EXPECT_EQ(reader.Position(), static_cast<std::int64_t>(value.size()))
          << c.hex << " buffer " << buffer;
      // The marker byte is the next tag, so the skip stopped exactly at the end of the value.
      EXPECT_EQ(static_cast<int>(reader.NextValue()), 0x2A) << c.hex;
    }
  }
}

TEST(TXReader, SkipValueOfATruncatedValueFailsWithSReadError) {
  const char* cases[] = {
      "0A FF FF FF 7F 01 02",  // 2 GB of binary announced
      "0C 05 00 00 00 61",    "12 02 00 00 00 41 00 42", "01 01 01", "01 06 01", "0B 01 61",
      "0E 02 07 01 01 41",    "0E 01 01 41 06 01 42",
  };
  for (const char* hex : cases) {
    MemoryStream stream(Bytes(hex));
    // A 4-byte buffer makes the missing payload show up while refilling.
    TXReader reader(stream, 4);
    EXPECT_EQ(ReadError([&] { reader.SkipValue(); }), "SReadError") << hex;
  }
}

TEST(TXReader, SkipValueFollowsDeepNestingWithoutRecursion) {
  const int depth = 200000;
  // 200000 list openings, the same number of closings, then one true value.
  MemoryStream stream(std::string(depth, '\x01') + std::string(depth, '\x00') + "\x09");
  TXReader reader(stream, 16384);
  reader.SkipValue();
  // The skip must end at 400000, just before the trailing 09; the test name states that depth is
  // followed without recursion.
  EXPECT_EQ(reader.Position(), 2 * depth);
  EXPECT_TRUE(reader.ReadBoolean());
}

TEST(TXReader, PositionIsTheLogicalOffsetWhateverTheBuffer) {
  MemoryStream written;
  std::vector<std::int64_t> offsets;
  {
    // A 5-byte writer buffer splits values across flushes; the reader loop below then checks each
    // offset with four buffer sizes.
    TXWriter writer(written, 5);
    writer.WriteSignature();
    writer.WriteListBegin();
    writer.WriteInteger(-32769);
    writer.WriteString("Rohr 1/2 Zoll");
    writer.WriteFloat(12.3456);
    writer.WriteString(
        "Stra\xDF"
        "e");
    writer.WriteBoolean(true);
    writer.WriteInt64(-5);
    writer.WriteString(std::string(300, 'z'));
    writer.WriteListEnd();
    writer.Flush();
    // Signature 4 → 4. List 1 → 5. -32769 takes 5 bytes → 10. "Rohr 1/2 Zoll" has 13 bytes plus 2
    // → 25. Float 11 → 36. "Straße" becomes 7 UTF-8 bytes plus 5 → 48. Boolean 1 → 49. Int64 9 →
    // 58. 300 z's with a 5-byte header → 363. List end → 364.
    offsets = {4, 5, 10, 25, 36, 48, 49, 58, 363, 364};
    EXPECT_EQ(writer.Position(), 364);
  }
  for (std::size_t buffer : {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{16384}}) {
    MemoryStream stream(written.Bytes());
    TXReader reader(stream, buffer);
    std::vector<std::int64_t> seen;
    reader.ReadSignature();
    seen.push_back(reader.Position());
    reader.ReadListBegin();
    seen.push_back(reader.Position());
    EXPECT_EQ(reader.ReadInteger(), -32769);
    seen.push_back(reader.Position());
    EXPECT_EQ(reader.ReadString(), "Rohr 1/2 Zoll");
    seen.push_back(reader.Position());
    EXPECT_EQ(reader.ReadFloat(), 12.3456);
    seen.push_back(reader.Position());
    EXPECT_EQ(reader.ReadString(),
              "Stra\xDF"
              "e");
    seen.push_back(reader.Position());
    EXPECT_TRUE(reader.ReadBoolean());
    seen.push_back(reader.Position());
    EXPECT_EQ(reader.ReadInt64(), -5);
    seen.push_back(reader.Position());
    EXPECT_EQ(reader.ReadString(), std::string(300, 'z'));
    seen.push_back(reader.Position());
    reader.ReadListEnd();
    seen.push_back(reader.Position());
    EXPECT_EQ(seen, offsets) << "buffer " << buffer;

    // Back to the umlaut text and read it again.
    reader.SetPosition(36);
    EXPECT_EQ(reader.Position(), 36);
    EXPECT_EQ(stream.Position(), 36);
    EXPECT_EQ(reader.ReadString(),
              "Stra\xDF"
              "e");
    EXPECT_EQ(reader.Position(), 48);
  }
}

TEST(TXReader, DestructionPutsTheStreamAtPosition) {
  MemoryStream stream(Bytes("02 05 06 01 41 09 08"));
  {
    TXReader reader(stream, 16384);
    EXPECT_EQ(reader.ReadInteger(), 5);
    // The reader filled its buffer with all 7 bytes, so the stream stands at the end.
    EXPECT_EQ(stream.Position(), 7);  // all of it buffered
  }
  // Destruction moves the stream back to the logical position 2, so unread buffered bytes are not
  // lost to the next reader.
  EXPECT_EQ(stream.Position(), 2);
  {
    TXReader reader(stream, 2);  // starts where the stream stands
    EXPECT_EQ(reader.Position(), 2);
    EXPECT_EQ(reader.ReadString(), "A");
    EXPECT_EQ(reader.Position(), 5);
  }
  EXPECT_EQ(stream.Position(), 5);
}

TEST(TXReader, BufferedValuesCostNoStreamCall) {
  MemoryStream source;
  {
    TXWriter writer(source, 16384);
    // Each "Artikel" costs 7 + 2 = 9 bytes, 9000 in all.
    for (int i = 0; i < 1000; ++i) writer.WriteString("Artikel");
  }
  CountingStream stream(source.Bytes());  // 9000 bytes
  TXReader reader(stream, 16384);
  std::string text;
  for (int i = 0; i < 1000; ++i) reader.ReadStringInto(text);
  // 9000 bytes fit one 16384-byte fill, so the other 999 values need no stream call.
  EXPECT_EQ(stream.reads, 1);

  CountingStream small(source.Bytes());
  TXReader small_reader(small, 900);  // exactly 100 values per refill
  for (int i = 0; i < 1000; ++i) small_reader.SkipValue();
  // 9000 / 900 = 10 refills; since 900 is a multiple of 9, no value spans two fills.
  EXPECT_EQ(small.reads, 10);
}

TEST(TXReader, RoundTripOfEveryWriterOperation) {
  // Includes -0.0, checked through signbit, a subnormal value, a large negative value and
  // infinity.
  const double values[] = {0.0,     -0.0,   1e-310,
                           12.3456, -1e300, std::numeric_limits<double>::infinity()};
  std::string ansi_all;
  for (int b = 1; b < 256; ++b) ansi_all.push_back(static_cast<char>(b));
  MemoryStream stream;
  {
    // Both buffer sizes are smaller than a float value, so every value crosses a buffer boundary
    // on both sides.
    TXWriter writer(stream, 7);
    for (double v : values) writer.WriteFloat(v);
    // Bytes 1 to 255 force tag 14; reading them back shows the code page conversion round-trips
    // each byte.
    writer.WriteString(ansi_all);
    writer.WriteInteger(std::numeric_limits<std::int32_t>::max());
    writer.WriteInt64(std::numeric_limits<std::int64_t>::min());
  }
  stream.SetPosition(0);
  TXReader reader(stream, 5);
  for (double v : values) {
    const double read = reader.ReadFloat();
    EXPECT_EQ(read, v);
    EXPECT_EQ(std::signbit(read), std::signbit(v));
  }
  EXPECT_EQ(reader.ReadString(), ansi_all);
  EXPECT_EQ(reader.ReadInteger(), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(reader.ReadInt64(), std::numeric_limits<std::int64_t>::min());
}

// ---------------------------------------------------------------- lenient UTF-8

TEST(DecodeUtf8Lenient, DecodesAndFailsByTheLenientRule) {
  struct Case {
    std::string bytes;
    bool ok;
    std::u16string text;
  };
  // The decoder accepts overlong forms and surrogates, and it treats the bytes 80 to BF as leads,
  // as the pair and triple cases show. It fails on a truncated sequence and on a lead followed by
  // a non-continuation byte.
  const Case cases[] = {
      {"", true, u""},
      {"abc", true, u"abc"},
      {"\xC3\xA4\xE2\x82\xAC", true, u"\u00E4\u20AC"},
      {"\xC1\xBF", true, u"\u007F"},                                // overlong: accepted
      {"\xED\xA0\x80", true, std::u16string(1, char16_t{0xD800})},  // surrogate: accepted
      {"\x9F\xBF", true, u"\u07FF"},                                // 10011111 leads a pair
      {"\xBF\xBF\xBF", true, u"\uFFFF"},                            // 10111111 leads a triple
      {"\xC3", false, u""},
      {"a\xE2\x82", false, u""},
      {"\xC3\xC3", false, u""},
      {"\xE4rger", false, u""},  // Windows-1252 text
  };
  for (const auto& c : cases) {
    std::u16string out = u"old";
    EXPECT_EQ(DecodeUtf8Lenient(c.bytes, out), c.ok) << Hex(c.bytes);
    // After a failure only the return value is checked; the output string is not examined.
    if (c.ok) {
      EXPECT_EQ(out, c.text) << Hex(c.bytes);
    }
    std::string ansi = "old";
    EXPECT_EQ(DecodeUtf8LenientToAnsi(c.bytes, ansi), c.ok) << Hex(c.bytes);
    if (c.ok) {
      // The ANSI variant has to agree with decoding to UTF-16 and then converting through
      // Utf16ToAnsi.
      EXPECT_EQ(ansi, Utf16ToAnsi(c.text)) << Hex(c.bytes);
    }
  }
}

}  // namespace
}  // namespace av
