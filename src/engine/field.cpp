/*
 * Reads and writes one column of the dataset's current record. The value lives in the dataset as a
 * stored byte form, reached through Stored and Store, and an empty form is a null. Each getter
 * converts from the field's storage kind. Each setter converts to it, often by delegating to
 * another setter (integers, floats, booleans and dates pass values among each other). Text that
 * fails to convert, or a number outside range, throws an Exception carrying a dataset message.
 */
#include "engine/field.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "common/error.h"
#include "common/number_format.h"
#include "engine/dataset_messages.h"
#include "engine/field_text.h"
#include "engine/record_data.h"
#include "engine/virtual_dataset.h"

namespace av {

namespace msg = dataset_messages;

namespace {

// A view over the value's own memory, so numbers are stored in their native byte layout; the view
// is valid only while `value` lives.
template <class T>
std::string_view Bytes(const T& value) {
  return {reinterpret_cast<const char*>(&value), sizeof value};
}

// A double rounded to an integer, halves to even as the FPU rounds; outside
// the 64-bit range the conversion fails like a bad text would.
std::int64_t RoundToInt64(double value) {
  // Both bounds compare false for NaN, so NaN throws too. Under the default rounding, 2.5 becomes
  // 2 and 3.5 becomes 4.
  const double rounded = std::nearbyint(value);
  if (!(rounded > -9.2e18 && rounded < 9.2e18)) {
    throw Exception(msg::InvalidInteger(FloatToText(value)));
  }
  return static_cast<std::int64_t>(rounded);
}

}  // namespace

TField::TField(TVirtualDataSet& dataset, int index, std::string name, FieldType type, int size)
    : dataset_(dataset),
      index_(index),
      name_(std::move(name)),
      type_(type),
      kind_(StorageKindOf(type)),
      size_(size) {}

std::string_view TField::Stored() const {
  return dataset_.CurrentStored(index_);
}

void TField::Store(std::string_view stored) {
  dataset_.SetCurrentStored(*this, stored);
}

// Four stored bytes for the 32-bit kind, eight for any other kind.
std::int64_t TField::StoredInteger(std::string_view stored) const {
  return kind_ == StorageKind::kInt32 ? LoadStored<std::int32_t>(stored)
                                      : LoadStored<std::int64_t>(stored);
}

double TField::StoredFloat(std::string_view stored) const {
  switch (kind_) {
    case StorageKind::kInt32:
    case StorageKind::kInt64:
      return static_cast<double>(StoredInteger(stored));
    case StorageKind::kBool:
      // A missing or zero first byte is false (0.0); any other first byte is true (1.0).
      return stored.empty() || stored[0] == 0 ? 0.0 : 1.0;
    case StorageKind::kCurrency:
      // Currency is kept as ten-thousandths, so a stored 123456 reads back as 12.3456.
      return static_cast<double>(LoadStored<std::int64_t>(stored)) / 10000.0;
    case StorageKind::kFloat:
    case StorageKind::kDateTime:
      return LoadStored<double>(stored);
    // Text kinds and kNone give 0.0; the callers parse text themselves before they reach this
    // point.
    default:
      return 0.0;
  }
}

// Storing an empty text also makes the field null.
bool TField::IsNull() const {
  return Stored().empty();
}

void TField::Clear() {
  Store({});
}

std::string TField::AsString() const {
  const std::string_view s = Stored();
  if (s.empty()) return {};
  switch (kind_) {
    case StorageKind::kInt32:
    case StorageKind::kInt64:
      return IntToText(StoredInteger(s));
    case StorageKind::kBool:
      return s[0] != 0 ? "True" : "False";
    case StorageKind::kFloat:
    case StorageKind::kCurrency:
      return FloatToText(StoredFloat(s));
    case StorageKind::kDateTime:
      return DateTimeToText(LoadStored<double>(s), type_);
    default:
      return std::string(s);
  }
}

std::string_view TField::TextView() const {
  return IsTextLike(kind_) ? Stored() : std::string_view();
}

void TField::SetAsString(std::string_view text) {
  // An empty text clears a field of any kind. Text kinds and kNone store the text unchanged.
  if (IsTextLike(kind_) || kind_ == StorageKind::kNone || text.empty()) {
    Store(text);
    return;
  }
  switch (kind_) {
    case StorageKind::kInt32:
    case StorageKind::kInt64: {
      std::int64_t value;
      // The 32-bit kind rejects values that do not fit, so "3000000000" throws.
      if (!TryTextToInt(text, value) ||
          (kind_ == StorageKind::kInt32 && value != static_cast<std::int32_t>(value))) {
        throw Exception(msg::InvalidInteger(text));
      }
      SetAsLargeInt(value);
      return;
    }
    case StorageKind::kBool: {
      bool value;
      if (!TryTextToBool(text, value)) throw Exception(msg::InvalidBoolean(text));
      SetAsBoolean(value);
      return;
    }
    case StorageKind::kDateTime: {
      double value;
      if (!TryTextToDateTime(text, value)) throw Exception(msg::InvalidDateTime(text));
      SetAsDateTime(value);
      return;
    }
    // Float, currency and any other remaining kinds parse the text as a float.
    default: {
      double value;
      if (!TryTextToFloat(text, value)) throw Exception(msg::InvalidFloat(text));
      SetAsFloat(value);
      return;
    }
  }
}

std::int64_t TField::AsLargeInt() const {
  const std::string_view s = Stored();
  if (s.empty()) return 0;
  switch (kind_) {
    case StorageKind::kInt32:
    case StorageKind::kInt64:
      return StoredInteger(s);
    case StorageKind::kBool:
      return s[0] != 0 ? 1 : 0;
    case StorageKind::kFloat:
    case StorageKind::kCurrency:
    case StorageKind::kDateTime:
      // Float, currency and date values are rounded half to even, and values outside the 64-bit
      // range throw.
      return RoundToInt64(StoredFloat(s));
    default: {
      std::int64_t value;
      if (!TryTextToInt(s, value)) throw Exception(msg::InvalidInteger(s));
      return value;
    }
  }
}

std::int32_t TField::AsInteger() const {
  const std::int64_t value = AsLargeInt();
  // The error message quotes the field's own text, not the 64-bit number.
  if (value != static_cast<std::int32_t>(value)) throw Exception(msg::InvalidInteger(AsString()));
  return static_cast<std::int32_t>(value);
}

double TField::AsFloat() const {
  const std::string_view s = Stored();
  if (s.empty()) return 0.0;
  if (!IsTextLike(kind_)) return StoredFloat(s);
  double value;
  if (!TryTextToFloat(s, value)) throw Exception(msg::InvalidFloat(s));
  return value;
}

bool TField::AsBoolean() const {
  const std::string_view s = Stored();
  if (s.empty()) return false;
  if (kind_ == StorageKind::kBool) return s[0] != 0;
  // Other numeric kinds are true when nonzero, so a currency of 0.5 is true.
  if (!IsTextLike(kind_)) return StoredFloat(s) != 0.0;
  bool value;
  if (!TryTextToBool(s, value)) throw Exception(msg::InvalidBoolean(s));
  return value;
}

double TField::AsDateTime() const {
  const std::string_view s = Stored();
  if (s.empty()) return 0.0;
  if (!IsTextLike(kind_)) return StoredFloat(s);
  double value;
  if (!TryTextToDateTime(s, value)) throw Exception(msg::InvalidDateTime(s));
  return value;
}

void TField::SetAsInteger(std::int32_t value) {
  SetAsLargeInt(value);
}

void TField::SetAsLargeInt(std::int64_t value) {
  switch (kind_) {
    case StorageKind::kInt32: {
      // A smallint or word keeps 16 bits, as its two-byte slot would.
      auto v = static_cast<std::int32_t>(value);
      if (type_ == FieldType::kSmallint) v = static_cast<std::int16_t>(v);
      if (type_ == FieldType::kWord) v = static_cast<std::uint16_t>(v);
      Store(Bytes(v));
      return;
    }
    case StorageKind::kInt64:
      Store(Bytes(value));
      return;
    case StorageKind::kBool:
      SetAsBoolean(value != 0);
      return;
    case StorageKind::kFloat:
    case StorageKind::kCurrency:
    case StorageKind::kDateTime:
      SetAsFloat(static_cast<double>(value));
      return;
    default:
      // Text kinds store the number as decimal text.
      Store(IntToText(value));
      return;
  }
}

void TField::SetAsFloat(double value) {
  switch (kind_) {
    case StorageKind::kInt32:
    case StorageKind::kInt64:
      // Integer kinds round first, so 2.5 is stored as 2; values out of range throw.
      SetAsLargeInt(RoundToInt64(value));
      return;
    case StorageKind::kBool:
      SetAsBoolean(value != 0.0);
      return;
    case StorageKind::kFloat:
      Store(Bytes(value));
      return;
    case StorageKind::kCurrency: {
      // Fixed point with four decimals: 12.3456 is kept as 123456.
      const std::int64_t units = RoundToInt64(value * 10000.0);
      Store(Bytes(units));
      return;
    }
    case StorageKind::kDateTime:
      SetAsDateTime(value);
      return;
    default:
      Store(FloatToText(value));
      return;
  }
}

void TField::SetAsBoolean(bool value) {
  if (kind_ == StorageKind::kBool) {
    // One byte, 1 or 0, the same form that AsBoolean and StoredFloat test.
    const char byte = value ? 1 : 0;
    Store(std::string_view(&byte, 1));
  } else if (IsTextLike(kind_)) {
    Store(value ? "True" : "False");
  } else {
    // Numeric kinds receive 1 or 0 through the integer path.
    SetAsLargeInt(value ? 1 : 0);
  }
}

void TField::SetAsDateTime(double value) {
  // Text fields get the full date-and-time text; numeric fields get the plain day number.
  if (kind_ != StorageKind::kDateTime) {
    if (IsTextLike(kind_)) {
      Store(DateTimeToText(value, FieldType::kDateTime));
    } else {
      SetAsFloat(value);
    }
    return;
  }
  // A date field keeps the day, a time field the time of day.
  if (type_ == FieldType::kDate) value = std::trunc(value);
  // For example, 45000.75 is kept as 45000 in a date field and as 0.75 in a time field; fabs turns
  // -3.25 into 0.25.
  if (type_ == FieldType::kTime) value = std::fabs(value - std::trunc(value));
  Store(Bytes(value));
}

// Null gives monostate; currency and dates come back as doubles, and text kinds as strings.
FieldValue TField::Value() const {
  const std::string_view s = Stored();
  if (s.empty()) return std::monostate{};
  switch (kind_) {
    case StorageKind::kInt32:
    case StorageKind::kInt64:
      return StoredInteger(s);
    case StorageKind::kBool:
      return s[0] != 0;
    case StorageKind::kFloat:
    case StorageKind::kCurrency:
    case StorageKind::kDateTime:
      return StoredFloat(s);
    default:
      return std::string(s);
  }
}

// Dispatches on the variant's alternative, so each kind of value goes through the matching setter
// and its conversions.
void TField::SetValue(const FieldValue& value) {
  if (std::holds_alternative<std::monostate>(value)) {
    Clear();
  } else if (const auto* i = std::get_if<std::int64_t>(&value)) {
    SetAsLargeInt(*i);
  } else if (const auto* d = std::get_if<double>(&value)) {
    SetAsFloat(*d);
  } else if (const auto* b = std::get_if<bool>(&value)) {
    SetAsBoolean(*b);
  } else {
    SetAsString(std::get<std::string>(value));
  }
}

// Null is tested first so that every kind clears. A text target takes the source's formatted text.
// A date source goes through SetAsDateTime, so a date or time target keeps only its part. Any
// other pair converts through Value and SetValue.
void TField::AssignFrom(const TField& source) {
  const std::string_view s = source.Stored();
  if (s.empty()) {
    Clear();
  } else if (source.type_ == type_ || (IsTextLike(kind_) && IsTextLike(source.kind_))) {
    Store(s);  // same stored form; texts are cut to this field's size
  } else if (IsTextLike(kind_)) {
    Store(source.AsString());
  } else if (source.kind_ == StorageKind::kDateTime) {
    SetAsDateTime(source.StoredFloat(s));
  } else {
    SetValue(source.Value());
  }
}

}  // namespace av
