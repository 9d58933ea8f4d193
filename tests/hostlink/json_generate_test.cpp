// The generator against exact bytes worked out by hand: the escape table for
// every byte, strings given as UTF-16, numbers under both decimal separators,
// and whole documents.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/number_format.h"
#include "hostlink/ov_json_list.h"
#include "hostlink/ov_json_text.h"

namespace av {
namespace {

// SetNumberFormat is process-wide and the number test changes it. Resetting it in both SetUp and
// TearDown keeps a failing test from leaking its separator into the next one.
class JsonGenerateTest : public ::testing::Test {
 protected:
  void SetUp() override { SetNumberFormat(NumberFormat()); }
  void TearDown() override { SetNumberFormat(NumberFormat()); }
};

// The narrow constructor takes bytes and the other takes UTF-16 text. These helpers drive both
// paths into the same generator.
std::string GenerateAnsi(std::string_view ansi) {
  const TlkJSONstring value(ansi);
  return TOVJSONText::GenerateText(&value);
}

std::string GenerateWide(std::u16string text) {
  const TlkJSONstring value(std::move(text));
  return TOVJSONText::GenerateText(&value);
}

std::string GenerateNumber(double number) {
  const TlkJSONnumber value(number);
  return TOVJSONText::GenerateText(&value);
}

TEST_F(JsonGenerateTest, EveryByteOfAStringIsWrittenByTheEscapeTable) {
  // The bytes that are escaped, with their exact output between the quotes.
  const std::pair<unsigned char, std::string> escaped[] = {
      {0x00, "\\u0000"}, {0x01, "\\u0001"}, {0x02, "\\u0002"}, {0x03, "\\u0003"}, {0x04, "\\u0004"},
      {0x05, "\\u0005"}, {0x06, "\\u0006"}, {0x07, "\\u0007"}, {0x08, "\\b"},     {0x09, "\\t"},
      {0x0A, "\\n"},     {0x0B, "\\u000B"}, {0x0C, "\\f"},     {0x0D, "\\r"},     {0x0E, "\\u000E"},
      {0x0F, "\\u000F"}, {0x10, "\\u0010"}, {0x11, "\\u0011"}, {0x12, "\\u0012"}, {0x13, "\\u0013"},
      {0x14, "\\u0014"}, {0x15, "\\u0015"}, {0x16, "\\u0016"}, {0x17, "\\u0017"}, {0x18, "\\u0018"},
      {0x19, "\\u0019"}, {0x1A, "\\u001A"}, {0x1B, "\\u001B"}, {0x1C, "\\u001C"}, {0x1D, "\\u001D"},
      {0x1E, "\\u001E"}, {0x1F, "\\u001F"}, {0x22, "\\\""},    {0x2F, "\\/"},     {0x5C, "\\\\"},
      {0x80, "\\u20ac"},
  };
  // Every byte starts out expected verbatim, then the escaped ones are overwritten. The loop
  // therefore also checks that 0x7F and 0x81 to 0xFF pass through as single raw bytes.
  std::string expected_for[256];
  for (int b = 0; b < 256; ++b) expected_for[b] = std::string(1, static_cast<char>(b));
  for (const auto& [byte, text] : escaped) expected_for[byte] = text;

  for (int b = 0; b < 256; ++b) {
    // SCOPED_TRACE puts the byte value into any failure message from this iteration.
    SCOPED_TRACE(b);
    EXPECT_EQ(GenerateAnsi(std::string(1, static_cast<char>(b))), "\"" + expected_for[b] + "\"");
  }
}

TEST_F(JsonGenerateTest, StringsAreWindows1252WithOnlyTheEuroEscaped) {
  // Characters that have a Windows-1252 byte go out as that one byte, and the euro is the only
  // non-ASCII one escaped. A character with no byte becomes one '?', including U+0080 even though
  // its code equals a byte value. A whole surrogate pair also becomes a single '?'.
  const struct {
    std::u16string text;
    std::string bytes;
  } cases[] = {
      {u"a/b", "\"a\\/b\""},
      {u"a\tb", "\"a\\tb\""},
      {u"\u00e4", "\"\xE4\""},                                 // one byte, not UTF-8
      {u"M\u00fcller", "\"M\xFCller\""},                       // 4D FC 6C 6C 65 72
      {u"5 \u20ac", "\"5 \\u20ac\""},                          // the euro sign
      {u"\u2026\u201e\u0152", "\"\x85\x84\x8C\""},             // … „ Œ from the 80-9F range
      {u"\u007f\u0081", "\"\x7F\x81\""},                       // DEL and an undefined byte
      {u"\u0080", "\"?\""},                                    // has no Windows-1252 byte
      {u"\u4e2d", "\"?\""},                                    // neither has CJK
      {u"a\U0001F600b", "\"a?b\""},                            // a surrogate pair: one "?"
      {std::u16string(1, char16_t{0xD800}) + u"x", "\"?x\""},  // a lone surrogate
      {u"", "\"\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GenerateWide(c.text), c.bytes);
  }
}

TEST_F(JsonGenerateTest, NumbersUseThePointWhateverTheSeparator) {
  // 0.1 + 0.2 is 0.30000000000000004 in binary and prints as 0.3. 123456789012345678 rounds to
  // 1.23456789012346E17. Exponents use a capital E with no plus sign or padding, while 0.0001
  // stays in fixed notation.
  const struct {
    double value;
    std::string text;
  } cases[] = {
      {0, "0"},
      {12, "12"},
      {12.5, "12.5"},
      {-0.25, "-0.25"},
      {0.1 + 0.2, "0.3"},  // 15 significant digits
      {123456789012345678.0, "1.23456789012346E17"},
      {1e20, "1E20"},
      {1.5e-7, "1.5E-7"},
      {0.0001, "0.0001"},
  };
  // The default format uses a decimal comma, as the model tests show with "12,5". The second
  // format uses a point and an apostrophe. JSON numbers must come out with a point under both.
  for (const NumberFormat& format : {NumberFormat(), [] {
                                       NumberFormat swiss;
                                       swiss.decimal_separator = '.';
                                       swiss.thousand_separator = '\'';
                                       return swiss;
                                     }()}) {
    // Nothing restores the format inside the loop; TearDown resets it after the test.
    SetNumberFormat(format);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.text);
      EXPECT_EQ(GenerateNumber(c.value), c.text);
    }
  }
}

// A null pointer generates the empty string, not "null", so an absent document writes no bytes at
// all.
TEST_F(JsonGenerateTest, ScalarsAndEmptyContainers) {
  const TlkJSONboolean yes(true);
  const TlkJSONboolean no(false);
  const TlkJSONnull null;
  const TOVSONList list;
  const TOVJSON object;
  EXPECT_EQ(TOVJSONText::GenerateText(&yes), "true");
  EXPECT_EQ(TOVJSONText::GenerateText(&no), "false");
  EXPECT_EQ(TOVJSONText::GenerateText(&null), "null");
  EXPECT_EQ(TOVJSONText::GenerateText(&list), "[]");
  EXPECT_EQ(TOVJSONText::GenerateText(&object), "{}");
  EXPECT_EQ(TOVJSONText::GenerateText(nullptr), "");
}

// Members and elements are written in the order they were added, with no spaces or line breaks.
TEST_F(JsonGenerateTest, ObjectsAndListsAreCompact) {
  TOVJSON object;
  object.SetBooleanMember("A", true);
  object.SetTextMember("B", "x");
  EXPECT_EQ(TOVJSONText::GenerateText(&object), "{\"A\":true,\"B\":\"x\"}");

  TOVSONList list;
  ListAppend(list, std::make_unique<TlkJSONnumber>(1));
  ListAppend(list, std::make_unique<TlkJSONnull>());
  ListAppend(list, std::make_unique<TOVSONList>());
  ListAppend(list, std::make_unique<TOVJSON>());
  // Names are strings like any other: escaped and narrowed.
  auto inner = std::make_unique<TOVJSON>();
  AddMember(*inner, "a/\"\x80", std::make_unique<TlkJSONstring>("\xE4"));
  ListAppend(list, std::move(inner));
  EXPECT_EQ(TOVJSONText::GenerateText(&list), "[1,null,[],{},{\"a\\/\\\"\\u20ac\":\"\xE4\"}]");
}

// AddMember always appends, even when the name already exists.
TEST_F(JsonGenerateTest, TwoMembersOfOneNameAreBothWritten) {
  TOVJSON object;
  AddMember(object, "a", std::make_unique<TlkJSONnumber>(1));
  AddMember(object, "a", std::make_unique<TlkJSONnumber>(2));
  EXPECT_EQ(TOVJSONText::GenerateText(&object), "{\"a\":1,\"a\":2}");
}

// The article document of one row, built member by member in the order the
// transfer builds it.
TEST_F(JsonGenerateTest, ArticleDocumentComesOutByteForByte) {
  // The order of the calls decides the output. order_ref still points at the order after it is
  // moved into the list, so the four booleans set afterwards land after Parts and Adress.
  // Description on the root comes after Order.
  TOVJSON root;
  auto orders = std::make_unique<TOVSONList>();
  auto order = std::make_unique<TOVJSON>();
  auto parts = std::make_unique<TOVSONList>();
  auto addresses = std::make_unique<TOVSONList>();
  auto part = std::make_unique<TOVJSON>();
  part->SetTextMember("Unit", "Stk");
  part->SetTextMember("Quantity", "1");
  part->SetTextMember("Description1", "Kabel");
  part->SetTextMember("Number", "4711");
  part->SetTextMember("LongText", "rot");
  // FormatFloat uses the default decimal comma, so Price is the text "12,50", not a JSON number.
  part->SetTextMember("Price", FormatFloat("#.00", 12.5));
  ListAppend(*parts, std::move(part));
  ListAppend(*addresses, std::make_unique<TOVJSON>());
  TOVJSON& order_ref = *order;
  AddMember(order_ref, "Parts", std::move(parts));
  AddMember(order_ref, "Adress", std::move(addresses));
  ListAppend(*orders, std::move(order));
  AddMember(root, "Order", std::move(orders));
  root.SetTextMember("Description", "TCSVRequest");
  order_ref.SetBooleanMember("NettoPrices", true);
  order_ref.SetBooleanMember("TaxImport", false);
  order_ref.SetBooleanMember("UpdateParts", false);
  order_ref.SetBooleanMember("AppendMode", true);

  EXPECT_EQ(TOVJSONText::GenerateText(&root),
            "{\"Order\":[{\"Parts\":[{\"Unit\":\"Stk\",\"Quantity\":\"1\",\"Description1\":"
            "\"Kabel\",\"Number\":\"4711\",\"LongText\":\"rot\",\"Price\":\"12,50\"}],"
            "\"Adress\":[{}],\"NettoPrices\":true,\"TaxImport\":false,\"UpdateParts\":false,"
            "\"AppendMode\":true}],\"Description\":\"TCSVRequest\"}");
}

}  // namespace
}  // namespace av
