// Arbitrary bytes through the lenient JSON parser: nothing may crash, read
// past the input or recurse without bound. A text that parses is generated
// and parsed again, and the two trees must agree: the same kinds and shapes;
// numbers equal in their 15-digit text form (all the generator writes);
// strings and names as the parser reads the Windows-1252 bytes the generator
// made of them (escapes must give back exactly those bytes); every name found
// by the index at its first position.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "common/code_page.h"
#include "common/number_format.h"
#include "hostlink/ov_json_list.h"
#include "hostlink/ov_json_text.h"

namespace {

using av::JsonKind;
using av::TOVCustomJSON;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

double NumberOf(const TOVCustomJSON& value) {
  return static_cast<const av::TlkJSONnumber&>(value).Value();
}

// What a string comes back as after generating and parsing.
std::u16string AfterRoundTrip(std::u16string_view text) {
  return av::DecodeJsonStringBytes(av::Utf16ToAnsi(text));
}

// 15 significant digits of a number near the largest double round up beyond
// it, and the parser refuses such a number as out of range.
bool TextOutOfRange(double number) {
  double back = 0;
  return !av::TryTextToFloat(av::FloatToText(number), back);
}

bool HasNumberOutOfRange(const TOVCustomJSON& value) {
  if (value.Kind() == JsonKind::kNumber) return TextOutOfRange(NumberOf(value));
  const bool object = value.Kind() == JsonKind::kObject;
  for (int i = 0; i < value.ChildCount(); ++i) {
    const TOVCustomJSON* child = value.ChildAt(i);
    if (object) child = static_cast<const av::TlkJSONobjectmethod*>(child)->Value();
    if (HasNumberOutOfRange(*child)) return true;
  }
  return false;
}

void Compare(const TOVCustomJSON& first, const TOVCustomJSON& second) {
  Check(first.Kind() == second.Kind());
  switch (first.Kind()) {
    case JsonKind::kNumber:
      Check(av::FloatToText(NumberOf(first)) == av::FloatToText(NumberOf(second)));
      return;
    case JsonKind::kString:
      Check(AfterRoundTrip(static_cast<const av::TlkJSONstring&>(first).Text()) ==
            static_cast<const av::TlkJSONstring&>(second).Text());
      return;
    case JsonKind::kBoolean:
      Check(static_cast<const av::TlkJSONboolean&>(first).Value() ==
            static_cast<const av::TlkJSONboolean&>(second).Value());
      return;
    case JsonKind::kList:
      Check(first.ChildCount() == second.ChildCount());
      for (int i = 0; i < first.ChildCount(); ++i) Compare(*first.ChildAt(i), *second.ChildAt(i));
      return;
    case JsonKind::kObject: {
      const auto& a = static_cast<const av::TOVJSON&>(first);
      const auto& b = static_cast<const av::TOVJSON&>(second);
      Check(a.ChildCount() == b.ChildCount());
      std::map<std::u16string, int> first_position;
      for (int i = 0; i < a.ChildCount(); ++i) {
        const std::u16string name = b.KeyAt(i);
        Check(AfterRoundTrip(a.KeyAt(i)) == name);
        first_position.emplace(name, i);
        Check(b.Member(name) == b.MemberObject(first_position[name])->Value());
        Check(a.Member(a.KeyAt(i)) != nullptr);
        Compare(*a.MemberObject(i)->Value(), *b.MemberObject(i)->Value());
        // Reading never throws, whatever the member holds.
        av::MemberValueText(&b, av::Utf16ToAnsi(name));
        av::MemberValueInteger(&b, av::Utf16ToAnsi(name));
        b.IntegerAt(i);
        b.BooleanAt(i);
        b.FloatAt(i);
      }
      return;
    }
    case JsonKind::kNull:
    case JsonKind::kBase:
      return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto first = av::TOVJSONText::ParseText(text);
  if (!first) return 0;
  const std::string generated = av::TOVJSONText::GenerateText(first.get());
  const auto second = av::TOVJSONText::ParseText(generated);
  if (!second) {
    Check(HasNumberOutOfRange(*first));
    return 0;
  }
  Compare(*first, *second);
  return 0;
}
