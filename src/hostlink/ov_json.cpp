/*
 * Implements the value conversions behind the JSON tree. Free helpers turn a JsonVariant (empty,
 * number, UTF-16 text or boolean) into a double, a 32-bit integer, a boolean or text, and the
 * value node classes use them in SetValue. The base TOVCustomJSON methods make a node a leaf with
 * no value, children or members, so the typed Set...Member calls change nothing unless an override
 * of MemberByName finds the member. Text is converted between the callers' 8-bit code page and the
 * UTF-16 storage at each of these boundaries.
 */
#include "hostlink/ov_json.h"

#include <cmath>
#include <limits>

#include "common/code_page.h"
#include "common/error.h"
#include "common/number_format.h"
#include "common/paths.h"

namespace av {

namespace {

// Overload-set helper for std::visit: each lambda handles one alternative, and the deduction guide
// lets Overloaded{...} be written without template arguments.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Currency is held as fixed-point ten-thousandths, so 123450 becomes 12.345.
double CurrencyToDouble(TOVCustomJSON::Currency value) {
  return static_cast<double>(value.ten_thousandths) / 10000.0;
}

}  // namespace

// kBase and any value outside the enumerators both give js_Base.
std::string_view JsonKindName(JsonKind kind) {
  switch (kind) {
    case JsonKind::kNumber:
      return "js_Number";
    case JsonKind::kString:
      return "js_String";
    case JsonKind::kBoolean:
      return "js_Boolean";
    case JsonKind::kNull:
      return "js_Null";
    case JsonKind::kList:
      return "js_List";
    case JsonKind::kObject:
      return "js_Object";
    case JsonKind::kBase:
      break;
  }
  return "js_Base";
}

bool TryDecimalToInt32(std::string_view text, std::int32_t& out) {
  // Blanks at both ends are ignored, but inner blanks, separators and decimals are not: " 12 "
  // gives 12, while "1.0" fails.
  const std::string trimmed = Trim(text);
  std::size_t i = 0;
  bool negative = false;
  if (i < trimmed.size() && (trimmed[i] == '+' || trimmed[i] == '-')) {
    negative = trimmed[i++] == '-';
  }
  // A lone sign or an empty text fails.
  if (i == trimmed.size()) return false;
  // The magnitude may reach 2^31 for the most negative value.
  const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
  std::int64_t magnitude = 0;
  for (; i < trimmed.size(); ++i) {
    const char c = trimmed[i];
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + (c - '0');
    // Checked after every digit, so the magnitude stays within 64 bits however long the text is:
    // "2147483648" fails, while "-2147483648" succeeds.
    if (magnitude > limit) return false;
  }
  out = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return true;
}

// Empty gives 0 and booleans give 1 or 0; only text can fail, through TryTextToFloat.
bool TryVariantToFloat(const JsonVariant& value, double& out) {
  return std::visit(
      Overloaded{[&](std::monostate) {
                   out = 0;
                   return true;
                 },
                 [&](double number) {
                   out = number;
                   return true;
                 },
                 [&](const std::u16string& text) { return TryTextToFloat(Utf16ToAnsi(text), out); },
                 [&](bool flag) {
                   out = flag ? 1 : 0;
                   return true;
                 }},
      value);
}

bool TryVariantToInteger(const JsonVariant& value, std::int32_t& out) {
  return std::visit(Overloaded{[&](std::monostate) {
                                 out = 0;
                                 return true;
                               },
                               [&](double number) {
                                 // NaN fails both comparisons, so it is refused too.
                                 const double rounded = std::nearbyint(number);
                                 // The rounded double is compared against the int32 limits before
                                 // the cast, which keeps the conversion defined: 2147483647.4
                                 // rounds to 2147483647 and passes, while 2147483648.0 fails.
                                 if (!(rounded >= std::numeric_limits<std::int32_t>::min() &&
                                       rounded <= std::numeric_limits<std::int32_t>::max())) {
                                   return false;
                                 }
                                 out = static_cast<std::int32_t>(rounded);
                                 return true;
                               },
                               [&](const std::u16string& text) {
                                 // Text goes through the strict decimal parser, so the text "3.0"
                                 // fails here although the number 3.0 succeeds.
                                 return TryDecimalToInt32(Utf16ToAnsi(text), out);
                               },
                               [&](bool flag) {
                                 out = flag ? 1 : 0;
                                 return true;
                               }},
                    value);
}

bool TryVariantToBoolean(const JsonVariant& value, bool& out) {
  return std::visit(Overloaded{[&](std::monostate) {
                                 out = false;
                                 return true;
                               },
                               [&](double number) {
                                 out = number != 0;
                                 return true;
                               },
                               [&](const std::u16string& text) {
                                 const std::string ansi = Utf16ToAnsi(text);
                                 // "true" and "false" are matched first through AnsiSameText. Any
                                 // other text must parse as a number, with nonzero meaning true:
                                 // "0.0" gives false, and "yes" fails.
                                 if (AnsiSameText(ansi, "true") || AnsiSameText(ansi, "false")) {
                                   out = AnsiSameText(ansi, "true");
                                   return true;
                                 }
                                 double number = 0;
                                 if (!TryTextToFloat(ansi, number)) return false;
                                 out = number != 0;
                                 return true;
                               },
                               [&](bool flag) {
                                 out = flag;
                                 return true;
                               }},
                    value);
}

std::u16string VariantToText(const JsonVariant& value) {
  // Booleans become the capitalised "True" or "False", and empty becomes the empty text rather
  // than "null".
  return std::visit(Overloaded{[](std::monostate) { return std::u16string(); },
                               [](double number) { return AnsiToUtf16(FloatToText(number)); },
                               [](const std::u16string& text) { return text; },
                               [](bool flag) { return std::u16string(flag ? u"True" : u"False"); }},
                    value);
}

// --- TOVCustomJSON -----------------------------------------------------------

void TOVCustomJSON::SetBooleanMember(std::string_view name, bool value) {
  // A name the node does not resolve is ignored rather than added. On a base leaf, MemberByName
  // always gives null, so these setters do nothing.
  if (TOVCustomJSON* member = Member(name)) member->SetValue(value);
}

void TOVCustomJSON::SetIntegerMember(std::string_view name, std::int32_t value) {
  // Integers and currency are both stored as doubles through the member's SetValue.
  if (TOVCustomJSON* member = Member(name)) member->SetValue(static_cast<double>(value));
}

void TOVCustomJSON::SetCurrencyMember(std::string_view name, Currency value) {
  if (TOVCustomJSON* member = Member(name)) member->SetValue(CurrencyToDouble(value));
}

void TOVCustomJSON::SetFloatMember(std::string_view name, double value) {
  if (TOVCustomJSON* member = Member(name)) member->SetValue(value);
}

void TOVCustomJSON::SetTextMember(std::string_view name, std::string_view value) {
  if (TOVCustomJSON* member = Member(name)) member->SetValue(AnsiToUtf16(value));
}

JsonVariant TOVCustomJSON::GetValue() const {
  // The base node holds no value. These defaults let each node type override only what it
  // supports.
  return std::monostate{};
}

// The value is ignored, so assigning to a node type without a value has no effect.
void TOVCustomJSON::SetValue(const JsonVariant&) {}

TOVCustomJSON* TOVCustomJSON::ChildAt(int) const {
  return nullptr;
}

void TOVCustomJSON::SetChildAt(int, std::unique_ptr<TOVCustomJSON>) {}

int TOVCustomJSON::ChildCount() const {
  return 0;
}

TOVCustomJSON* TOVCustomJSON::Member(std::string_view name) const {
  // The name is converted to UTF-16 here because members are looked up by their stored UTF-16
  // names.
  return MemberByName(AnsiToUtf16(name));
}

TOVCustomJSON* TOVCustomJSON::MemberByName(std::u16string_view) const {
  return nullptr;
}

TOVCustomJSON* TOVCustomJSON::MemberAt(int) const {
  return nullptr;
}

// --- values ------------------------------------------------------------------

void TlkJSONnumber::SetValue(const JsonVariant& value) {
  // Unlike the string node, a number node throws on text that does not parse as a number.
  if (!TryVariantToFloat(value, value_)) {
    throw Exception("JSON: the value cannot be converted to a number");
  }
}

TlkJSONstring::TlkJSONstring(std::string_view ansi) : text_(AnsiToUtf16(ansi)) {}

std::string TlkJSONstring::AnsiText() const {
  return Utf16ToAnsi(text_);
}

void TlkJSONstring::SetValue(const JsonVariant& value) {
  // Never fails: every alternative has a text form, so a string node accepts any value.
  text_ = VariantToText(value);
}

void TlkJSONboolean::SetValue(const JsonVariant& value) {
  // Text that is neither true/false nor a number throws.
  if (!TryVariantToBoolean(value, value_)) {
    throw Exception("JSON: the value cannot be converted to a boolean");
  }
}

TlkJSONobjectmethod::TlkJSONobjectmethod(std::u16string name, std::unique_ptr<TOVCustomJSON> value)
    : name_(std::move(name)), value_(std::move(value)) {
  // A null value is replaced by a JSON null node, so a member always owns a node and its value
  // never needs a null check.
  if (!value_) value_ = std::make_unique<TlkJSONnull>();
}

TlkJSONobjectmethod::~TlkJSONobjectmethod() = default;

void TlkJSONobjectmethod::ReplaceValue(std::unique_ptr<TOVCustomJSON> value) {
  // The same rule applies on replacement: a null value becomes a JSON null node.
  value_ = value ? std::move(value) : std::make_unique<TlkJSONnull>();
}

}  // namespace av
