// The lenient parser: what it accepts beyond standard JSON, what fails, how
// string bytes are read, the nesting bound, truncated input, and round trips
// through the generator.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/number_format.h"
#include "hostlink/ov_json_list.h"
#include "hostlink/ov_json_text.h"

namespace av {
namespace {

class JsonParseTest : public ::testing::Test {
 protected:
  void SetUp() override { SetNumberFormat(NumberFormat()); }
  void TearDown() override { SetNumberFormat(NumberFormat()); }
};

// The text parsed from a buffer of exactly its size (so that the address
// sanitizer sees any read past it) and generated again; nullopt when it does
// not parse.
std::optional<std::string> Reparse(std::string_view text) {
  std::vector<char> exact(text.begin(), text.end());
  auto value = TOVJSONText::ParseText(std::string_view(exact.data(), exact.size()));
  if (!value) return std::nullopt;
  return TOVJSONText::GenerateText(value.get());
}

std::u16string ParsedString(std::string_view text) {
  auto value = TOVJSONText::ParseText(text);
  if (!value || value->Kind() != JsonKind::kString) {
    ADD_FAILURE() << "not a string: " << text;
    return {};
  }
  return static_cast<TlkJSONstring&>(*value).Text();
}

TEST_F(JsonParseTest, LenientInputIsAccepted) {
  const struct {
    std::string text;
    std::string generated;
  } cases[] = {
      {"[1 2,]", "[1,2]"},  // missing and trailing commas
      {"[1,2,3]", "[1,2,3]"},
      {"[\"a\"\"b\"[]{}]", "[\"a\",\"b\",[],{}]"},  // no commas at all
      {"{\"a\":1 \"b\":2,}", "{\"a\":1,\"b\":2}"},
      {" { \"a\" : [ true , false , null ] } ", "{\"a\":[true,false,null]}"},
      {std::string("\x01\x00\x1F[\x20"
                   "1\t\r\n]",
                   10),
       "[1]"},                            // bytes up to 20 are blank
      {"{\"a\":1}garbage", "{\"a\":1}"},  // the rest is ignored
      {"truex", "true"},
      {"nullnull", "null"},
      {"+5", "5"},
      {"-0.5e+2", "-50"},
      {"1E3", "1000"},
      {"007", "7"},
      {"\xEF\xBB\xBF[1]", "[1]"},  // byte-order mark skipped
      {"[]", "[]"},
      {"{}", "{}"},
      {"\"\"", "\"\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Reparse(c.text), c.generated);
  }
}

TEST_F(JsonParseTest, MalformedInputGivesNothing) {
  const std::string cases[] = {
      "",
      "\xEF\xBB\xBF",  // only the mark
      " \t\r\n",
      "5.",
      "5.e1",
      ".5",
      "5e",
      "5e+",
      "-",
      "+",
      "True",
      "NULL",
      "tru",
      "x",
      "'a'",
      "[",
      "[1",
      "[1,",
      "[,]",
      "[1,,2]",
      "{",
      "{,}",
      "{\"a\"}",
      "{\"a\" 1}",
      "{\"a\":}",
      "{a:1}",
      "{\"a\":1,,\"b\":2}",
      "[1 x]",
      "[5.]",
      "\"abc",
      "\"abc\\",
      "\"\\u12\"",
      "\"\\u12G4\"",
      "\"\\u",
      "]",
      "}",
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Reparse(text), std::nullopt);
  }
}

TEST_F(JsonParseTest, StringEscapes) {
  const struct {
    std::string text;
    std::u16string value;
  } cases[] = {
      {R"("\"\'\/\\")", u"\"'/\\"},
      {R"("\b\f\n\r\t")", u"\b\f\n\r\t"},
      {R"("a\xb")", u"ab"},  // an unknown escape goes with its character
      {R"("\a\q\U")", u""},
      {R"("\u0041\u00e4")", u"A\u00e4"},
      {R"("\u00E4")", u"\u00e4"},  // hex digits in either case
      {R"("\u00e4")", u"\u00e4"},
      {R"("\u20ac")", u"\u20ac"},  // alone the byte 80 is read as Windows-1252
      {R"("\u20AC")", u"\u20ac"},
      {R"("\u4e2d")", u"\u4e2d"},
      {R"("\ud83d\ude00")", u"\U0001F600"},  // an escaped pair survives
      {R"("\u0000")", std::u16string(1, u'\0')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParsedString(c.text), c.value);
  }
}

TEST_F(JsonParseTest, StringBytesAreUtf8WhenValidElseWindows1252) {
  const struct {
    std::string text;
    std::u16string value;
  } cases[] = {
      // \u00e4 gives C3 A4, \u20ac gives 80: not valid UTF-8 together, so
      // all three bytes are read as Windows-1252.
      {R"("\u00e4\u20ac")", u"\u00c3\u00a4\u20ac"},
      {"\"M\xC3\xBCller\"", u"M\u00fcller"},  // UTF-8
      {"\"M\xFCller\"", u"M\u00fcller"},      // Windows-1252
      {"\"\xE2\x82\xAC\"", u"\u20ac"},        // three bytes of UTF-8
      // Four-byte UTF-8 is not taken: F0 9F 98 80 as Windows-1252.
      {"\"\xF0\x9F\x98\x80\"", u"\u00f0\u0178\u02dc\u20ac"},
      // Overlong forms are not valid UTF-8.
      {"\"\xC0\xAF\"", u"\u00c0\u00af"},
      {"\"\xE0\x80\xAF\"", u"\u00e0\u20ac\u00af"},
      // Raw control bytes inside a string are kept.
      {"\"a\x01\tb\"", u"a\x01\tb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParsedString(c.text), c.value);
  }
}

TEST_F(JsonParseTest, NumbersOutOfRange) {
  EXPECT_EQ(Reparse("1e999"), std::nullopt);
  EXPECT_EQ(Reparse("[-1e309]"), std::nullopt);
  EXPECT_EQ(Reparse("1" + std::string(400, '0')), std::nullopt);
  EXPECT_EQ(Reparse("1e99999999999999999999999"), std::nullopt);
  EXPECT_EQ(Reparse("1e-999"), "0");  // too small reads as zero
  EXPECT_EQ(Reparse("0." + std::string(400, '0') + "1"), "0");
  EXPECT_EQ(Reparse("1e-99999999999999999999999"), "0");
  EXPECT_EQ(Reparse("1.7976931348623157e308"), "1.79769313486232E308");
  EXPECT_EQ(Reparse(std::string(500, '9') + "e-480"), "1E20");
}

TEST_F(JsonParseTest, NumbersDoNotDependOnTheDecimalSeparator) {
  for (char separator : {',', '.'}) {
    NumberFormat format;
    format.decimal_separator = separator;
    SetNumberFormat(format);
    auto value = TOVJSONText::ParseText("[2.5]");
    ASSERT_TRUE(value);
    EXPECT_EQ(static_cast<TOVSONList&>(*value).FloatAt(0), 2.5);
    // "2,5" is a number followed by a second one without a comma.
    EXPECT_EQ(Reparse("[2,5]"), "[2,5]");
  }
}

TEST_F(JsonParseTest, NestingIsBounded) {
  const int limit = TOVJSONText::kMaxDepth;
  auto nested = [](int depth, bool objects) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += objects ? "{\"a\":" : "[";
    text += "0";
    for (int i = 0; i < depth; ++i) text += objects ? "}" : "]";
    return text;
  };
  for (bool objects : {false, true}) {
    SCOPED_TRACE(objects);
    const std::string ok = nested(limit, objects);
    EXPECT_EQ(Reparse(ok), ok);
    EXPECT_EQ(Reparse(nested(limit + 1, objects)), std::nullopt);
  }
  // A hostile answer: far deeper than any stack would allow by recursion.
  EXPECT_EQ(Reparse(std::string(1000000, '[')), std::nullopt);
  EXPECT_EQ(Reparse(std::string(200000, '[') + std::string(200000, ']')), std::nullopt);
}

// Every proper prefix of a document is incomplete; none may parse, and none
// may be read beyond its end.
TEST_F(JsonParseTest, TruncatedDocumentsFailWithoutReadingPastTheEnd) {
  const std::string document =
      "\xEF\xBB\xBF{\"a\":[1,-2.5e3,\"x\\u00e4\\n\",true,false,null,{\"b\":{}}],\"c\\\"\":"
      "\"\xFC\"}";
  ASSERT_TRUE(Reparse(document));
  for (std::size_t length = 0; length < document.size(); ++length) {
    SCOPED_TRACE(length);
    EXPECT_EQ(Reparse(document.substr(0, length)), std::nullopt);
  }
}

TEST_F(JsonParseTest, MembersAreIndexedInInputOrder) {
  auto value = TOVJSONText::ParseText(R"({"b":1,"a":2,"a":3,"A":4})");
  ASSERT_TRUE(value);
  ASSERT_EQ(value->Kind(), JsonKind::kObject);
  auto& object = static_cast<TOVJSON&>(*value);
  ASSERT_EQ(object.ChildCount(), 4);
  EXPECT_EQ(object.KeyAt(0), u"b");
  EXPECT_EQ(object.KeyAt(3), u"A");
  EXPECT_EQ(MemberValueInteger(&object, "a"), 2);  // the first of the two
  EXPECT_EQ(MemberValueInteger(&object, "A"), 4);  // case-sensitive
  EXPECT_EQ(TOVJSONText::GenerateText(&object), R"({"b":1,"a":2,"a":3,"A":4})");
}

TEST_F(JsonParseTest, EveryKindRoundTrips) {
  TOVJSON root;
  root.SetTextMember("text", "M\xFCller \x80 a/b \"q\" \\ \t\x01\x7F\xFF");
  root.SetFloatMember("float", -1234.5678);
  root.SetIntegerMember("integer", -2147483647 - 1);
  root.SetCurrencyMember("currency", {123456});  // 12.3456
  root.SetBooleanMember("yes", true);
  root.SetBooleanMember("no", false);
  AddMember(root, "null", std::make_unique<TlkJSONnull>());
  auto list = std::make_unique<TOVSONList>();
  ListAppend(*list, std::make_unique<TlkJSONnumber>(1e-7));
  ListAppend(*list, std::make_unique<TOVSONList>());
  ListAppend(*list, std::make_unique<TOVJSON>());
  ListAppend(*list, std::make_unique<TlkJSONstring>(u"\u20ac\u00e4"));
  AddMember(root, "list", std::move(list));
  AddMember(root, "\xE4/\x80", std::make_unique<TOVJSON>());

  const std::string text = TOVJSONText::GenerateText(&root);
  EXPECT_EQ(text,
            "{\"text\":\"M\xFCller \\u20ac a\\/b \\\"q\\\" \\\\ \\t\\u0001\x7F\xFF\","
            "\"float\":-1234.5678,\"integer\":-2147483648,\"currency\":12.3456,"
            "\"yes\":true,\"no\":false,\"null\":null,\"list\":[1E-7,[],{},\"\\u20ac\xE4\"],"
            "\"\xE4\\/\\u20ac\":{}}");
  auto parsed = TOVJSONText::ParseText(text);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(TOVJSONText::GenerateText(parsed.get()), text);
  EXPECT_EQ(MemberValueText(parsed.get(), "text"), "M\xFCller \x80 a/b \"q\" \\ \t\x01\x7F\xFF");
  EXPECT_EQ(MemberValueText(parsed.get(), "currency"), "12,3456");
  EXPECT_EQ(parsed->Member("\xE4/\x80")->Kind(), JsonKind::kObject);
}

}  // namespace
}  // namespace av
