// The JSON value tree of the host link: the article documents we send to
// Orvanta and the order documents it answers with. TOVCustomJSON is the base
// of every value; this file holds it and the values without children (number,
// string, boolean, null) plus the object member, a name with one value. The
// containers are in ov_json_list.h, generator and parser in ov_json_text.h.
//
// Texts handed in and out as std::string are Windows-1252 like all text of
// the core; strings and member names are kept as UTF-16. Whatever a value
// holds as a pointer to another value it owns (std::unique_ptr); a raw
// pointer answered by a query is borrowed from the tree.
//
// A tree has no thread of its own and is used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace av {

// The kinds with the numbers every value reports. Object members report
// kBase: they are parts of an object, not values of their own. The kind tells
// the class (kNumber: a TlkJSONnumber, kList: a TOVSONList, ...); the
// generator relies on that.
enum class JsonKind {
  kBase = 0,
  kNumber = 1,
  kString = 2,
  kBoolean = 3,
  kNull = 4,
  kList = 5,
  kObject = 6
};

// "js_Base", "js_Number", "js_String", "js_Boolean", "js_Null", "js_List",
// "js_Object".
std::string_view JsonKindName(JsonKind kind);

// What GetValue answers and SetValue takes: null, a number, a text, a bool.
using JsonVariant = std::variant<std::monostate, double, std::u16string, bool>;

// Conversions between the variant's alternatives, with the process-wide
// number format (number_format.h) for numbers as text. Null converts to 0,
// the empty text and false; a bool to 1 or 0, "True" or "False"; a number to
// a bool by being non-zero. A text converts to a number when TryTextToFloat
// reads it, to an integer when it is a decimal integer, to a bool when it is
// "true" or "false" in any case or a number. A number converts to an integer
// rounded to the nearest (halves to even) when that fits 32 bits. The Try
// functions answer false when there is no such conversion.
bool TryVariantToFloat(const JsonVariant& value, double& out);
bool TryVariantToInteger(const JsonVariant& value, std::int32_t& out);
bool TryVariantToBoolean(const JsonVariant& value, bool& out);
std::u16string VariantToText(const JsonVariant& value);

// A decimal integer with an optional sign and blanks around it, within 32
// bits. No hexadecimal, no decimals.
bool TryDecimalToInt32(std::string_view text, std::int32_t& out);

class TOVCustomJSON {
 public:
  // A fixed-point amount with four decimals, the host's currency type.
  struct Currency {
    std::int64_t ten_thousandths = 0;
  };

  virtual ~TOVCustomJSON() = default;
  TOVCustomJSON(const TOVCustomJSON&) = delete;
  TOVCustomJSON& operator=(const TOVCustomJSON&) = delete;

  // Set the value of the member called name when there is one, converting
  // as SetValue does (a text that is no number set on a number throws
  // av::Exception). An object appends a new member of the matching kind
  // when there is none; every other value then does nothing.
  virtual void SetBooleanMember(std::string_view name, bool value);
  virtual void SetIntegerMember(std::string_view name, std::int32_t value);
  virtual void SetCurrencyMember(std::string_view name, Currency value);
  virtual void SetFloatMember(std::string_view name, double value);
  virtual void SetTextMember(std::string_view name, std::string_view value);

  // Null here and in containers.
  virtual JsonVariant GetValue() const;
  // Ignored here and in containers. A value that has no conversion to the
  // kind (see TryVariantToFloat) throws av::Exception.
  virtual void SetValue(const JsonVariant& value);

  // Children: lists have values, objects have members. Out of range or
  // without children: nullptr, 0, and SetChildAt destroys what it is given.
  virtual TOVCustomJSON* ChildAt(int position) const;
  virtual void SetChildAt(int position, std::unique_ptr<TOVCustomJSON> value);
  virtual int ChildCount() const;

  // An object's member value by name (names are compared case-sensitively;
  // of two members with one name the first is found) or its member (a
  // TlkJSONobjectmethod) by position. nullptr for everything else.
  TOVCustomJSON* Member(std::string_view name) const;  // widened from Windows-1252
  TOVCustomJSON* Member(std::u16string_view name) const { return MemberByName(name); }
  TOVCustomJSON* Member(int position) const { return MemberAt(position); }

  virtual JsonKind Kind() const { return JsonKind::kBase; }
  std::string_view KindName() const { return JsonKindName(Kind()); }

 protected:
  TOVCustomJSON() = default;
  virtual TOVCustomJSON* MemberByName(std::u16string_view name) const;
  virtual TOVCustomJSON* MemberAt(int position) const;
};

// Numbers are doubles: our documents carry none, and a double holds every
// number we read from the host.
class TlkJSONnumber : public TOVCustomJSON {
 public:
  explicit TlkJSONnumber(double value = 0) : value_(value) {}
  double Value() const { return value_; }
  void SetNumber(double value) { value_ = value; }

  JsonVariant GetValue() const override { return value_; }
  void SetValue(const JsonVariant& value) override;
  JsonKind Kind() const override { return JsonKind::kNumber; }

 private:
  double value_;
};

class TlkJSONstring : public TOVCustomJSON {
 public:
  TlkJSONstring() = default;
  explicit TlkJSONstring(std::u16string text) : text_(std::move(text)) {}
  explicit TlkJSONstring(std::string_view ansi);  // widened from Windows-1252
  const std::u16string& Text() const { return text_; }
  // Characters without a Windows-1252 byte become "?".
  std::string AnsiText() const;
  void SetText(std::u16string text) { text_ = std::move(text); }

  JsonVariant GetValue() const override { return text_; }
  void SetValue(const JsonVariant& value) override;
  JsonKind Kind() const override { return JsonKind::kString; }

 private:
  std::u16string text_;
};

class TlkJSONboolean : public TOVCustomJSON {
 public:
  explicit TlkJSONboolean(bool value = false) : value_(value) {}
  bool Value() const { return value_; }

  JsonVariant GetValue() const override { return value_; }
  void SetValue(const JsonVariant& value) override;
  JsonKind Kind() const override { return JsonKind::kBoolean; }

 private:
  bool value_;
};

class TlkJSONnull : public TOVCustomJSON {
 public:
  TlkJSONnull() = default;
  JsonKind Kind() const override { return JsonKind::kNull; }
};

// One member of an object: a name and the value it owns. A member always has
// a value; being given none it holds a null.
class TlkJSONobjectmethod : public TOVCustomJSON {
 public:
  TlkJSONobjectmethod(std::u16string name, std::unique_ptr<TOVCustomJSON> value);
  ~TlkJSONobjectmethod() override;

  // Fixed for the member's life: the object's name index refers to it.
  const std::u16string& Name() const { return name_; }
  TOVCustomJSON* Value() const { return value_.get(); }
  // Destroys the old value.
  void ReplaceValue(std::unique_ptr<TOVCustomJSON> value);

 private:
  const std::u16string name_;
  std::unique_ptr<TOVCustomJSON> value_;
};

}  // namespace av
