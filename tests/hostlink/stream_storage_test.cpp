/*
 * Checks TStreamStorage, a buffer of named values, each laid out as a 4-byte name length, the name
 * in UTF-16LE, an 8-byte value length and the value. It also checks TStringHash, which maps names
 * to their positions. Written values are indexed as they are appended. Received bytes are stored
 * and indexed by a forward scan that stops behind the name asked for, so names it has passed are
 * later found through the index. Missing, malformed or wrongly sized values read as u"", 0 or
 * false.
 */
#include "hostlink/stream_storage.h"

#include <gtest/gtest.h>

#include <string>

#include "common/code_page.h"
#include "common/error.h"
#include "hostlink/string_hash.h"
#include "support/dataset_fixtures.h"

namespace av {
namespace {

using test::Hex;
using test::Unhex;

// Values on the wire, worked out by hand: name length (4 bytes), the name in
// UTF-16LE, value length (8 bytes), value.
constexpr char kSyncTrue[] = "08 00 00 00  53 00 59 00 4E 00 43 00  01 00 00 00 00 00 00 00  01";
// Ten name bytes for five UTF-16 code units, then a 4-byte value: integers are 32-bit two's
// complement, so -1 is FF FF FF FF.
constexpr char kIndexMinusOne[] =
    "0A 00 00 00  49 00 4E 00 44 00 45 00 58 00  04 00 00 00 00 00 00 00  FF FF FF FF";
// Name and value are both 14 bytes, seven UTF-16 code units each, so the entry is 4 + 14 + 8 + 14
// = 40 bytes.
constexpr char kCommandVersion[] =
    "0E 00 00 00  43 00 4F 00 4D 00 4D 00 41 00 4E 00 44 00  0E 00 00 00 00 00 00 00"
    "  56 00 45 00 52 00 53 00 49 00 4F 00 4E 00";

// Only the value part differs by kind: one byte for a boolean, four for an integer, UTF-16LE for
// text and the raw bytes for binary data.
TEST(StreamStorageTest, WritesEachKindInTheWireLayout) {
  struct Case {
    const char* what;
    void (*write)(TStreamStorage&);
    std::string expected_hex;
  };
  const Case cases[] = {
      {"boolean true: 4 + 2K + 8 + 1 bytes, value 01",
       [](TStreamStorage& s) { s.WriteBooleanValue("SYNC", true); }, kSyncTrue},
      {"boolean false", [](TStreamStorage& s) { s.WriteBooleanValue("SYNC", false); },
       "08 00 00 00  53 00 59 00 4E 00 43 00  01 00 00 00 00 00 00 00  00"},
      {"integer -1", [](TStreamStorage& s) { s.WriteIntegerValue("INDEX", -1); }, kIndexMinusOne},
      {"integer 11", [](TStreamStorage& s) { s.WriteIntegerValue("INDEX", 11); },
       "0A 00 00 00  49 00 4E 00 44 00 45 00 58 00  04 00 00 00 00 00 00 00  0B 00 00 00"},
      {"text", [](TStreamStorage& s) { s.WriteTextValue("COMMAND", u"VERSION"); }, kCommandVersion},
      {"text beyond ASCII (Gr\xF6\xDF"
       "e \x80)",
       [](TStreamStorage& s) {
         // Each of the six input bytes becomes one UTF-16 code unit, so the value length is 0E, 14
         // bytes.
         s.WriteTextValue("DATA", AnsiToUtf16("Gr\xF6\xDF"
                                              "e \x80"));
       },
       "08 00 00 00  44 00 41 00 54 00 41 00  0E 00 00 00 00 00 00 00"
       "  47 00 72 00 F6 00 DF 00 65 00 20 00 AC 20"},
      {"binary", [](TStreamStorage& s) { s.WriteBinaryValue("B", std::string("\x00\xFF", 2)); },
       "02 00 00 00  42 00  02 00 00 00 00 00 00 00  00 FF"},
      {"values back to back in writing order",
       [](TStreamStorage& s) {
         s.WriteTextValue("COMMAND", u"VERSION");
         s.WriteIntegerValue("INDEX", -1);
         s.WriteBooleanValue("SYNC", true);
       },
       std::string(kCommandVersion) + kIndexMinusOne + kSyncTrue},
  };
  for (const Case& c : cases) {
    TStreamStorage storage;
    c.write(storage);
    EXPECT_EQ(Hex(storage.Bytes()), Hex(Unhex(c.expected_hex))) << c.what;
    // Locally written values count as scanned, so the scan position stays at the end of the
    // buffer.
    EXPECT_EQ(storage.ScanPosition(), storage.Size()) << c.what;
  }
}

// An empty value or an empty name is skipped without recording the name, so writing that name
// later is not a duplicate.
TEST(StreamStorageTest, EmptyValuesAndEmptyNamesWriteNothing) {
  TStreamStorage storage;
  storage.WriteTextValue("DATA", u"");
  storage.WriteBinaryValue("BIN", "");
  storage.WriteBooleanValue("", true);
  storage.WriteIntegerValue("", 5);
  storage.WriteTextValue("", u"x");
  EXPECT_EQ(storage.Size(), 0);
  EXPECT_EQ(storage.ReadTextValue("DATA"), u"");
  // The name stays absent, so it may be written afterwards.
  storage.WriteTextValue("DATA", u"x");
  EXPECT_EQ(storage.ReadTextValue("DATA"), u"x");
}

// Duplicates are found by exact name across all kinds; the rejected write leaves the first value
// in place.
TEST(StreamStorageTest, WritingANameTwiceThrows) {
  TStreamStorage storage;
  storage.WriteTextValue("COMMAND", u"VERSION");
  try {
    storage.WriteTextValue("COMMAND", u"OUTDATA");
    FAIL() << "no exception";
  } catch (const Exception& error) {
    EXPECT_STREQ(error.what(), "Value with name \"COMMAND\" already exists");
  }
  // Whatever the kind.
  EXPECT_THROW(storage.WriteIntegerValue("COMMAND", 1), Exception);
  EXPECT_THROW(storage.WriteBooleanValue("COMMAND", true), Exception);
  // Another case is another name.
  EXPECT_NO_THROW(storage.WriteTextValue("Command", u"x"));
  EXPECT_EQ(storage.ReadTextValue("COMMAND"), u"VERSION");
}

// Names compare exactly, so another case reads as absent; absent names yield u"", 0 or false by
// kind.
TEST(StreamStorageTest, ReadsWhatWasWrittenAndNamesMatchExactly) {
  TStreamStorage storage;
  storage.WriteTextValue("DATA", AnsiToUtf16("M\xFCller"));
  storage.WriteIntegerValue("INDEX", -123456);
  storage.WriteBooleanValue("SYNC", true);
  EXPECT_EQ(Utf16ToAnsi(storage.ReadTextValue("DATA")), "M\xFCller");
  EXPECT_EQ(storage.ReadIntegerValue("INDEX"), -123456);
  EXPECT_TRUE(storage.ReadBooleanValue("SYNC"));
  EXPECT_EQ(storage.ReadTextValue("Data"), u"");
  EXPECT_EQ(storage.ReadTextValue("data"), u"");
  EXPECT_EQ(storage.ReadIntegerValue("MISSING"), 0);
  EXPECT_FALSE(storage.ReadBooleanValue("MISSING"));
}

// The three entries are 40, 26 and 21 bytes, 87 in all; AppendReceived stores them without
// scanning.
TEST(StreamStorageTest, ReceivedValuesReadInAnyOrderWithOneForwardScan) {
  TStreamStorage storage;
  storage.AppendReceived(Unhex(std::string(kCommandVersion) + kIndexMinusOne + kSyncTrue));
  EXPECT_EQ(storage.ScanPosition(), 0);
  // INDEX: the scan passes COMMAND and stops behind INDEX.
  EXPECT_EQ(storage.ReadIntegerValue("INDEX"), -1);
  // 40 bytes of COMMAND plus 26 of INDEX.
  EXPECT_EQ(storage.ScanPosition(), 40 + 26);
  // COMMAND was passed: found through the index, the scan stays.
  EXPECT_EQ(storage.ReadTextValue("COMMAND"), u"VERSION");
  EXPECT_EQ(storage.ScanPosition(), 40 + 26);
  EXPECT_TRUE(storage.ReadBooleanValue("SYNC"));
  // SYNC's 21 bytes bring the scan to 87, the end of the buffer.
  EXPECT_EQ(storage.ScanPosition(), 87);
  // An absent name ends the scan at the end.
  EXPECT_EQ(storage.ReadTextValue("DATA"), u"");
  EXPECT_EQ(storage.ScanPosition(), 87);
}

// A write checks received names the scan has not yet reached, so SYNC is a duplicate; INDEX is
// appended behind the received bytes and reads back.
TEST(StreamStorageTest, WritingToAReceivedMessageSeesNamesNotYetScanned) {
  TStreamStorage storage;
  storage.AppendReceived(Unhex(std::string(kCommandVersion) + kSyncTrue));
  EXPECT_THROW(storage.WriteBooleanValue("SYNC", false), Exception);
  storage.WriteIntegerValue("INDEX", 7);
  EXPECT_TRUE(storage.ReadBooleanValue("SYNC"));
  EXPECT_EQ(storage.ReadIntegerValue("INDEX"), 7);
}

// A good integer "A" = 7 before each malformed value "B"; "B" reads as
// absent, "A" stays readable, nothing reads past the buffer.
TEST(StreamStorageTest, MalformedReceivedValuesReadAsAbsent) {
  // A is 4 + 2 + 8 + 4 = 18 bytes and is read after the failed lookups of B, so a malformed entry
  // must not spoil what came before it.
  const std::string good_a = "02 00 00 00 41 00  04 00 00 00 00 00 00 00  07 00 00 00";
  struct Case {
    const char* what;
    std::string b_hex;
  };
  // FE FF FF FF is -2 as a 32-bit length; odd lengths cannot hold whole UTF-16 code units; 2^62 is
  // far beyond the two bytes that follow.
  const Case cases[] = {
      {"name length runs past the data", "04 00 00 00 42 00"},
      {"negative name length", "FE FF FF FF 42 00 00 00 00 00 00 00 00 00"},
      {"odd name length", "03 00 00 00 42 00 00  00 00 00 00 00 00 00 00"},
      {"name length cut short", "02 00"},
      {"value length cut short", "02 00 00 00 42 00  01 00 00"},
      {"value length runs past the data", "02 00 00 00 42 00  08 00 00 00 00 00 00 00  41 00"},
      {"negative value length", "02 00 00 00 42 00  FF FF FF FF FF FF FF FF  41 00"},
      {"value length of 2^62", "02 00 00 00 42 00  00 00 00 00 00 00 00 40  41 00"},
      {"odd text length", "02 00 00 00 42 00  03 00 00 00 00 00 00 00  41 00 42"},
  };
  for (const Case& c : cases) {
    TStreamStorage storage;
    storage.AppendReceived(Unhex(good_a + c.b_hex));
    EXPECT_EQ(storage.ReadTextValue("B"), u"") << c.what;
    EXPECT_EQ(storage.ReadIntegerValue("B"), 0) << c.what;
    EXPECT_FALSE(storage.ReadBooleanValue("B")) << c.what;
    EXPECT_EQ(storage.ReadIntegerValue("A"), 7) << c.what;
    EXPECT_LE(storage.ScanPosition(), storage.Size()) << c.what;
  }
}

// A boolean needs exactly one value byte and an integer exactly four; the entries of 2 and 8 bytes
// read as absent.
TEST(StreamStorageTest, ValuesOfTheWrongSizeForTheirKindReadAsAbsent) {
  TStreamStorage storage;
  storage.AppendReceived(
      Unhex("02 00 00 00 42 00  02 00 00 00 00 00 00 00  01 01"                    // B: 2 bytes
            "02 00 00 00 49 00  02 00 00 00 00 00 00 00  05 00"                    // I: 2 bytes
            "02 00 00 00 4A 00  08 00 00 00 00 00 00 00  05 00 00 00 00 00 00 00"  // J: 8
            "02 00 00 00 43 00  01 00 00 00 00 00 00 00  02"));                    // C: boolean 02
  EXPECT_FALSE(storage.ReadBooleanValue("B"));
  EXPECT_EQ(storage.ReadIntegerValue("I"), 0);
  EXPECT_EQ(storage.ReadIntegerValue("J"), 0);
  // The scan went on past them: a boolean byte other than 0 is true.
  EXPECT_TRUE(storage.ReadBooleanValue("C"));
}

// ElfHash shifts the hash left by four and adds each byte, so "AB" is 0x41 * 16 + 0x42 = 0x452,
// and the empty string hashes to 0.
TEST(StringHashTest, ElfHashAndExactNames) {
  EXPECT_EQ(TStringHash::ElfHash(""), 0u);
  EXPECT_EQ(TStringHash::ElfHash("A"), 0x41u);
  EXPECT_EQ(TStringHash::ElfHash("AB"), 0x41u * 16 + 0x42u);
  // The sixth and seventh byte push bits into the top nibble, which is
  // folded back and cleared: ... 0x10FFFFEF -> 0x00FFFFFF, 0x100000EF -> 0xFF,
  // then 0xFF0 + 0xFF.
  EXPECT_EQ(TStringHash::ElfHash("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"), 0x10EFu);

  TStringHash hash;
  hash.Add(u"DATA", 10);
  // Add keeps the first position given for a name.
  hash.Add(u"DATA", 99);    // the first position stays
  // Though the name narrows to "?", lookups compare the full UTF-16 name: "?" is not found, while
  // the original name is.
  hash.Add(u"\u4E00", 20);  // narrows to "?"
  EXPECT_EQ(hash.ValueOf(u"DATA"), 10);
  EXPECT_EQ(hash.ValueOf(u"Data"), -1);
  EXPECT_EQ(hash.ValueOf(u"?"), -1);
  EXPECT_EQ(hash.ValueOf(u"\u4E00"), 20);
  // After Clear every name yields -1, the value for absent.
  hash.Clear();
  EXPECT_EQ(hash.ValueOf(u"DATA"), -1);
}

}  // namespace
}  // namespace av
