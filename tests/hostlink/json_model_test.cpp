// The value tree: kinds and names, values and their conversions, the member
// setters, children of lists and objects, the name index kept right through
// changes, and the helpers the article transfer reads the host's answer with.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/error.h"
#include "common/number_format.h"
#include "hostlink/ov_json_list.h"
#include "hostlink/ov_json_text.h"

namespace av {
namespace {

// The fixture resets the format for the same reason as the generator tests. The conversions below
// rely on the decimal comma of the default format.
class JsonModelTest : public ::testing::Test {
 protected:
  void SetUp() override { SetNumberFormat(NumberFormat()); }
  void TearDown() override { SetNumberFormat(NumberFormat()); }
};

std::string Text(const TOVCustomJSON& value) {
  return TOVJSONText::GenerateText(&value);
}

TEST_F(JsonModelTest, EveryValueReportsItsKindAndName) {
  const TlkJSONnumber number;
  const TlkJSONstring string;
  const TlkJSONboolean boolean;
  const TlkJSONnull null;
  const TOVSONList list;
  const TOVJSON object;
  const TlkJSONobjectmethod member(u"m", nullptr);
  // Both the enum value and its integer 0 to 6 are checked, so the order of JsonKind is fixed. A
  // member reports kBase.
  const struct {
    const TOVCustomJSON& value;
    JsonKind kind;
    int number;
    std::string_view name;
  } cases[] = {
      {member, JsonKind::kBase, 0, "js_Base"},     {number, JsonKind::kNumber, 1, "js_Number"},
      {string, JsonKind::kString, 2, "js_String"}, {boolean, JsonKind::kBoolean, 3, "js_Boolean"},
      {null, JsonKind::kNull, 4, "js_Null"},       {list, JsonKind::kList, 5, "js_List"},
      {object, JsonKind::kObject, 6, "js_Object"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.Kind(), c.kind);
    EXPECT_EQ(static_cast<int>(c.value.Kind()), c.number);
    EXPECT_EQ(c.value.KindName(), c.name);
  }
  // A member given no value holds a null.
  EXPECT_EQ(member.Value()->Kind(), JsonKind::kNull);
}

TEST_F(JsonModelTest, GetValueAndSetValueConvert) {
  // A number converts from the other kinds: "3,25" gives 3.25, true gives 1, and the empty variant
  // gives 0.
  TlkJSONnumber number(2.5);
  EXPECT_EQ(number.GetValue(), JsonVariant(2.5));
  number.SetValue(std::u16string(u"3,25"));  // the process-wide decimal comma
  EXPECT_EQ(number.Value(), 3.25);
  number.SetValue(true);
  EXPECT_EQ(number.Value(), 1);
  number.SetValue(std::monostate{});
  EXPECT_EQ(number.Value(), 0);
  // Text that does not parse throws Exception and leaves the earlier value 0 in place.
  EXPECT_THROW(number.SetValue(std::u16string(u"abc")), Exception);
  EXPECT_EQ(number.Value(), 0);

  TlkJSONstring string("x");
  EXPECT_EQ(string.GetValue(), JsonVariant(std::u16string(u"x")));
  // A number becomes text with the decimal comma. true becomes the capitalised "True", and the
  // empty variant becomes empty text.
  string.SetValue(12.5);
  EXPECT_EQ(string.Text(), u"12,5");
  string.SetValue(true);
  EXPECT_EQ(string.Text(), u"True");
  string.SetValue(std::monostate{});
  EXPECT_EQ(string.Text(), u"");

  TlkJSONboolean boolean;
  // Boolean text is read without regard to case. Any nonzero number, including the text "2", is
  // true. "ja" throws and keeps true.
  boolean.SetValue(std::u16string(u"TRUE"));
  EXPECT_TRUE(boolean.Value());
  boolean.SetValue(0.0);
  EXPECT_FALSE(boolean.Value());
  boolean.SetValue(std::u16string(u"2"));
  EXPECT_TRUE(boolean.Value());
  EXPECT_THROW(boolean.SetValue(std::u16string(u"ja")), Exception);
  EXPECT_EQ(boolean.GetValue(), JsonVariant(true));

  TlkJSONnull null;
  null.SetValue(1.0);  // ignored
  EXPECT_EQ(null.GetValue(), JsonVariant());
  TOVSONList list;
  // A list ignores SetValue just as a null does, and reports the empty variant.
  list.SetValue(1.0);
  EXPECT_EQ(list.GetValue(), JsonVariant());
}

TEST_F(JsonModelTest, ObjectSettersAppendMembersOfTheMatchingKind) {
  TOVJSON object;
  // On an object, each setter with a new name appends a member of the setter's own kind, in call
  // order.
  object.SetBooleanMember("b", true);
  object.SetIntegerMember("i", -7);
  // The raw currency value counts ten-thousandths.
  object.SetCurrencyMember("c", {-12345});  // -1.2345
  object.SetFloatMember("f", 0.5);
  // The text argument is Windows-1252 bytes. E4 is stored as U+00E4 and 80 as U+20AC, which the
  // generator then escapes.
  object.SetTextMember("t", "\xE4\x80");
  EXPECT_EQ(Text(object), "{\"b\":true,\"i\":-7,\"c\":-1.2345,\"f\":0.5,\"t\":\"\xE4\\u20ac\"}");
  EXPECT_EQ(object.Member("t")->Kind(), JsonKind::kString);
  EXPECT_EQ(static_cast<TlkJSONstring*>(object.Member("t"))->Text(), u"\u00e4\u20ac");

  // Setting an existing member sets its value, converted to its kind.
  object.SetTextMember("i", "42");
  // Worked values: the text "42" sets integer member i to 42, 3 sets text member t to "3", and 0
  // sets boolean member b to false.
  object.SetIntegerMember("t", 3);
  object.SetFloatMember("b", 0);
  EXPECT_EQ(Text(object), "{\"b\":false,\"i\":42,\"c\":-1.2345,\"f\":0.5,\"t\":\"3\"}");
  // A failed conversion throws and adds nothing, so the count stays 5.
  EXPECT_THROW(object.SetTextMember("f", "abc"), Exception);
  EXPECT_EQ(object.ChildCount(), 5);
}

TEST_F(JsonModelTest, OtherValuesOnlySetMembersThatExist) {
  TOVSONList list;
  // A list or a number has no member "a", and these setters never append one.
  list.SetTextMember("a", "x");
  TlkJSONnumber number;
  number.SetBooleanMember("a", true);
  EXPECT_EQ(Text(list), "[]");
  EXPECT_EQ(Text(number), "0");
  EXPECT_EQ(list.Member("a"), nullptr);
  EXPECT_EQ(list.Member(0), nullptr);
  EXPECT_EQ(number.ChildAt(0), nullptr);
  EXPECT_EQ(number.ChildCount(), 0);
}

TEST_F(JsonModelTest, MembersByNameAndPosition) {
  TOVJSON object;
  // AddMember returns the new position and accepts a repeated name. A null value is refused with
  // -1 and nothing is added.
  EXPECT_EQ(AddMember(object, "a", std::make_unique<TlkJSONnumber>(1)), 0);
  EXPECT_EQ(AddMember(object, "b", std::make_unique<TlkJSONnumber>(2)), 1);
  EXPECT_EQ(AddMember(object, "a", std::make_unique<TlkJSONnumber>(3)), 2);
  EXPECT_EQ(AddMember(object, "c", nullptr), -1);
  EXPECT_EQ(object.ChildCount(), 3);

  EXPECT_EQ(Text(*object.Member("a")), "1");  // the first of the two
  EXPECT_EQ(Text(*object.Member(u"b")), "2");
  // Lookup by name is case-sensitive.
  EXPECT_EQ(object.Member("A"), nullptr);
  EXPECT_EQ(object.Member("c"), nullptr);
  // By position: the member itself, name and value.
  auto* member = dynamic_cast<TlkJSONobjectmethod*>(object.Member(2));
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(member->Name(), u"a");
  EXPECT_EQ(Text(*member->Value()), "3");
  EXPECT_EQ(object.ChildAt(2), member);
  // Positions outside 0 to count-1 give nullptr, and KeyAt gives an empty name for them.
  EXPECT_EQ(object.Member(3), nullptr);
  EXPECT_EQ(object.Member(-1), nullptr);
  EXPECT_EQ(object.KeyAt(1), u"b");
  EXPECT_EQ(object.KeyAt(3), u"");
  EXPECT_EQ(object.PositionOf(member), 2);
  // PositionOf finds only direct children. The member's value is one level lower, hence -1.
  EXPECT_EQ(object.PositionOf(member->Value()), -1);
}

TEST_F(JsonModelTest, ContainersTakeOnlyTheirOwnKindOfChild) {
  TOVSONList list;
  // A list takes any value except a member, and an object takes only members. Both refuse nullptr
  // with -1. A list's key is its position as decimal text.
  EXPECT_EQ(ListAppend(list, std::make_unique<TlkJSONnull>()), 0);
  EXPECT_EQ(list.Append(std::make_unique<TlkJSONobjectmethod>(u"m", nullptr)), -1);
  EXPECT_EQ(list.Append(nullptr), -1);
  EXPECT_EQ(list.KeyAt(0), u"0");
  EXPECT_EQ(list.KeyAt(1), u"");

  TOVJSON object;
  EXPECT_EQ(object.Append(std::make_unique<TlkJSONnull>()), -1);
  EXPECT_EQ(object.Append(std::make_unique<TlkJSONobjectmethod>(
                u"m", std::make_unique<TlkJSONboolean>(true))),
            0);
  EXPECT_EQ(Text(*object.Member("m")), "true");
  EXPECT_EQ(Text(list), "[null]");
  EXPECT_EQ(Text(object), "{\"m\":true}");
}

TEST_F(JsonModelTest, RemoveAtMovesTheLastChildIntoThePlace) {
  TOVSONList list;
  for (int i = 0; i < 4; ++i) ListAppend(list, std::make_unique<TlkJSONnumber>(i));
  // Removing position 1 from [0,1,2,3] moves the last child, 3, into the gap and gives [0,3,2].
  // Order is not kept, and an out-of-range position is ignored.
  list.RemoveAt(1);
  EXPECT_EQ(Text(list), "[0,3,2]");
  list.RemoveAt(2);
  EXPECT_EQ(Text(list), "[0,3]");
  list.RemoveAt(5);
  EXPECT_EQ(Text(list), "[0,3]");

  TOVJSON object;
  AddMember(object, "a", std::make_unique<TlkJSONnumber>(0));
  AddMember(object, "b", std::make_unique<TlkJSONnumber>(1));
  AddMember(object, "a", std::make_unique<TlkJSONnumber>(2));
  AddMember(object, "c", std::make_unique<TlkJSONnumber>(3));
  // From a,b,a,c, removing position 0 moves c there. The index must now map "c" to 0 and the
  // remaining "a" to 2.
  object.RemoveAt(0);
  EXPECT_EQ(Text(object), "{\"c\":3,\"b\":1,\"a\":2}");
  // The index follows: the moved member and the other "a" are found.
  EXPECT_EQ(Text(*object.Member("c")), "3");
  EXPECT_EQ(Text(*object.Member("a")), "2");
  EXPECT_EQ(object.KeyAt(0), u"c");
}

TEST_F(JsonModelTest, SetChildAtReplacesAndTheIndexFollows) {
  TOVSONList list;
  ListAppend(list, std::make_unique<TlkJSONnumber>(1));
  // Position 1 is past the end, so nothing is added. A member is refused in a list.
  list.SetChildAt(0, std::make_unique<TlkJSONstring>("x"));
  list.SetChildAt(1, std::make_unique<TlkJSONstring>("y"));                  // out of range
  list.SetChildAt(0, std::make_unique<TlkJSONobjectmethod>(u"m", nullptr));  // refused
  EXPECT_EQ(Text(list), "[\"x\"]");

  TOVJSON object;
  AddMember(object, "a", std::make_unique<TlkJSONnumber>(1));
  AddMember(object, "b", std::make_unique<TlkJSONnumber>(2));
  // A plain value replaces the member's value; a member the member.
  object.SetChildAt(0, std::make_unique<TlkJSONnull>());
  object.SetChildAt(
      1, std::make_unique<TlkJSONobjectmethod>(u"z", std::make_unique<TlkJSONboolean>(false)));
  EXPECT_EQ(Text(object), "{\"a\":null,\"z\":false}");
  // After the replacement the name "b" is gone from the index.
  EXPECT_EQ(object.Member("b"), nullptr);
  EXPECT_EQ(Text(*object.Member("z")), "false");
}

TEST_F(JsonModelTest, ReadingAtAPositionConvertsTheValue) {
  TOVSONList list;
  ListAppend(list, std::make_unique<TlkJSONnumber>(2.5));
  ListAppend(list, std::make_unique<TlkJSONstring>("17"));
  ListAppend(list, std::make_unique<TlkJSONboolean>(true));
  ListAppend(list, std::make_unique<TlkJSONnull>());
  ListAppend(list, std::make_unique<TlkJSONstring>("abc"));
  ListAppend(list, std::make_unique<TlkJSONnumber>(3e10));
  // Each position is read four ways. 3e10 lies beyond the int32 range, so IntegerAt gives 0 while
  // FloatAt and TextAt keep the value.
  const struct {
    int position;
    std::int32_t integer;
    std::string text;
    double number;
    bool boolean;
  } cases[] = {
      {0, 2, "2,5", 2.5, true},  // integers round halves to even
      {1, 17, "17", 17, true},
      {2, 1, "True", 1, true},
      {3, 0, "", 0, false},
      {4, 0, "abc", 0, false},  // no conversion
      {5, 0, "30000000000", 3e10, true},
      {6, 0, "", 0, false},  // out of range
      {-1, 0, "", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(list.IntegerAt(c.position), c.integer);
    EXPECT_EQ(list.TextAt(c.position), c.text);
    EXPECT_EQ(list.FloatAt(c.position), c.number);
    EXPECT_EQ(list.BooleanAt(c.position), c.boolean);
  }
  EXPECT_EQ(list.WideTextAt(1), u"17");

  // In an object the member's value is read.
  TOVJSON object;
  object.SetTextMember("a", "\x80");
  object.SetFloatMember("b", 3.5);
  // TextAt gives Windows-1252 bytes, and WideTextAt the UTF-16 text.
  EXPECT_EQ(object.TextAt(0), "\x80");
  EXPECT_EQ(object.WideTextAt(0), u"\u20ac");
  // 3.5 rounds to 4, the even neighbour, and a nonzero number reads as true.
  EXPECT_EQ(object.IntegerAt(1), 4);
  EXPECT_EQ(object.FloatAt(1), 3.5);
  EXPECT_TRUE(object.BooleanAt(1));
}

TEST_F(JsonModelTest, MemberValueTextAndInteger) {
  // Unlike IntegerAt, the number 3.5 gives 0 here rather than rounding. Blanks around digits are
  // accepted, while 2147483648 overflows int32 and gives 0. Hex text, booleans, null and
  // containers also give 0. MemberValueText is empty for null, lists and objects, and gives the
  // byte 80 for the euro.
  auto value = TOVJSONText::ParseText(
      R"({"n":3,"s":"3","f":3.5,"neg":"-12","blank":" 7 ","big":"2147483648","hex":"0x10",)"
      R"("b":true,"z":null,"l":[1],"o":{"x":1},"e":"\u20ac"})");
  ASSERT_TRUE(value);
  const struct {
    std::string_view name;
    std::string text;
    std::int32_t integer;
  } cases[] = {
      {"n", "3", 3},       {"s", "3", 3},       {"f", "3,5", 0},
      {"neg", "-12", -12}, {"blank", " 7 ", 7}, {"big", "2147483648", 0},
      {"hex", "0x10", 0},  {"b", "True", 0},    {"z", "", 0},
      {"l", "", 0},        {"o", "", 0},        {"e", "\x80", 0},
      {"missing", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MemberValueText(value.get(), c.name), c.text);
    EXPECT_EQ(MemberValueInteger(value.get(), c.name), c.integer);
  }
  // A null value gives an empty text and 0 rather than failing.
  EXPECT_EQ(MemberValueText(nullptr, "n"), "");
  EXPECT_EQ(MemberValueInteger(nullptr, "n"), 0);
  // Not an object: nothing to find.
  EXPECT_EQ(MemberValueText(value->Member("l"), "0"), "");

  // The text of a float member follows the current separator: with a point, "3.5".
  NumberFormat swiss;
  swiss.decimal_separator = '.';
  SetNumberFormat(swiss);
  EXPECT_EQ(MemberValueText(value.get(), "f"), "3.5");
}

}  // namespace
}  // namespace av
