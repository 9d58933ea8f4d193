/*
 * Implements the containers of the JSON value tree. TlkJSONcustomlist keeps owned children in a
 * vector and reads them through ReadableAt. TOVSONList refuses object members, while TOVJSON
 * accepts only members and keeps a TlkBalTree from member name to position. That index holds views
 * into the members' names, so whatever destroys or moves a member clears the index first and
 * rebuilds it afterwards. The free helpers at the end read or add a named member, taking
 * Windows-1252 names.
 */
#include "hostlink/ov_json_list.h"

#include <utility>

#include "common/code_page.h"

namespace av {

namespace {

// The dynamic type decides: a TOVSONList rejects anything this accepts, and a TOVJSON takes only
// what it accepts.
bool IsMember(const TOVCustomJSON& value) {
  return dynamic_cast<const TlkJSONobjectmethod*>(&value) != nullptr;
}

}  // namespace

// --- TlkJSONcustomlist -------------------------------------------------------

TlkJSONcustomlist::~TlkJSONcustomlist() {
  while (!children_.empty()) children_.pop_back();
}

TOVCustomJSON* TlkJSONcustomlist::ChildAt(int position) const {
  return InRange(position) ? children_[static_cast<std::size_t>(position)].get() : nullptr;
}

// A null value or a position out of range changes nothing, and the given value is destroyed when
// the parameter goes out of scope.
void TlkJSONcustomlist::SetChildAt(int position, std::unique_ptr<TOVCustomJSON> value) {
  if (value && InRange(position)) children_[static_cast<std::size_t>(position)] = std::move(value);
}

// The key is only the position as decimal text, so position 12 gives "12".
std::u16string TlkJSONcustomlist::KeyAt(int position) const {
  if (!InRange(position)) return {};
  return AnsiToUtf16(std::to_string(position));
}

int TlkJSONcustomlist::Append(std::unique_ptr<TOVCustomJSON> value) {
  if (!value) return -1;
  children_.push_back(std::move(value));
  return ChildCount() - 1;
}

// Order is not kept: removing position 1 from a, b, c, d leaves a, d, c. When position is the last
// child, pop_back alone removes it.
void TlkJSONcustomlist::RemoveAt(int position) {
  if (!InRange(position)) return;
  auto& slot = children_[static_cast<std::size_t>(position)];
  slot.reset();
  if (&slot != &children_.back()) slot = std::move(children_.back());
  children_.pop_back();
}

// Compares pointers only, so an equal value held elsewhere is not found.
int TlkJSONcustomlist::PositionOf(const TOVCustomJSON* value) const {
  for (std::size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() == value) return static_cast<int>(i);
  }
  return -1;
}

// Does no range check; every caller tests InRange first.
const TOVCustomJSON& TlkJSONcustomlist::ReadableAt(int position) const {
  return *children_[static_cast<std::size_t>(position)];
}

std::int32_t TlkJSONcustomlist::IntegerAt(int position) const {
  std::int32_t out = 0;
  // Converts as TryVariantToInteger does: the number 2.5 gives 2 (halves to even), and the text
  // "12" gives 12.
  if (!InRange(position) || !TryVariantToInteger(ReadableAt(position).GetValue(), out)) return 0;
  return out;
}

std::string TlkJSONcustomlist::TextAt(int position) const {
  return Utf16ToAnsi(WideTextAt(position));
}

std::u16string TlkJSONcustomlist::WideTextAt(int position) const {
  if (!InRange(position)) return {};
  return VariantToText(ReadableAt(position).GetValue());
}

double TlkJSONcustomlist::FloatAt(int position) const {
  double out = 0;
  if (!InRange(position) || !TryVariantToFloat(ReadableAt(position).GetValue(), out)) return 0;
  return out;
}

bool TlkJSONcustomlist::BooleanAt(int position) const {
  bool out = false;
  if (!InRange(position) || !TryVariantToBoolean(ReadableAt(position).GetValue(), out)) {
    return false;
  }
  return out;
}

// --- TOVSONList --------------------------------------------------------------

void TOVSONList::SetChildAt(int position, std::unique_ptr<TOVCustomJSON> value) {
  // A refused member is destroyed with the parameter, and the child stays as it was.
  if (value && IsMember(*value)) return;
  TlkJSONcustomlist::SetChildAt(position, std::move(value));
}

int TOVSONList::Append(std::unique_ptr<TOVCustomJSON> value) {
  if (value && IsMember(*value)) return -1;
  return TlkJSONcustomlist::Append(std::move(value));
}

// --- TOVJSON -----------------------------------------------------------------

// The name is widened once, for the lookup and for a new member alike.
template <class MakeValue>
void TOVJSON::SetOrAppend(std::string_view name, const JsonVariant& value, MakeValue make) {
  std::u16string wide = AnsiToUtf16(name);
  // An existing member is converted by its own kind's SetValue: a boolean member set to 5 becomes
  // true, and a container ignores the value.
  if (TOVCustomJSON* member = MemberByName(wide)) {
    member->SetValue(value);
  } else {
    AddMember(std::move(wide), make());
  }
}

void TOVJSON::SetBooleanMember(std::string_view name, bool value) {
  SetOrAppend(name, value, [&] { return std::make_unique<TlkJSONboolean>(value); });
}

void TOVJSON::SetIntegerMember(std::string_view name, std::int32_t value) {
  // The variant and TlkJSONnumber hold numbers only as double, which represents every 32-bit
  // integer exactly.
  const double number = value;
  SetOrAppend(name, number, [&] { return std::make_unique<TlkJSONnumber>(number); });
}

void TOVJSON::SetCurrencyMember(std::string_view name, Currency value) {
  // For example, 123456 ten-thousandths divided by 10000 gives 12.3456.
  const double number = static_cast<double>(value.ten_thousandths) / 10000.0;
  SetOrAppend(name, number, [&] { return std::make_unique<TlkJSONnumber>(number); });
}

void TOVJSON::SetFloatMember(std::string_view name, double value) {
  SetOrAppend(name, value, [&] { return std::make_unique<TlkJSONnumber>(value); });
}

void TOVJSON::SetTextMember(std::string_view name, std::string_view value) {
  // Both texts are widened once, and the value is moved into whichever string keeps it.
  std::u16string wide_name = AnsiToUtf16(name);
  std::u16string wide_value = AnsiToUtf16(value);
  if (TOVCustomJSON* member = MemberByName(wide_name)) {
    member->SetValue(std::move(wide_value));
  } else {
    AddMember(std::move(wide_name), std::make_unique<TlkJSONstring>(std::move(wide_value)));
  }
}

void TOVJSON::SetChildAt(int position, std::unique_ptr<TOVCustomJSON> value) {
  if (!value || !InRange(position)) return;
  if (IsMember(*value)) {
    index_.Clear();  // it refers to the name of the member about to go
    TlkJSONcustomlist::SetChildAt(position, std::move(value));
    RebuildIndex();
  } else {
    // A plain value leaves the member and its name in place, so the index stays valid.
    MemberObject(position)->ReplaceValue(std::move(value));
  }
}

std::u16string TOVJSON::KeyAt(int position) const {
  return InRange(position) ? MemberObject(position)->Name() : std::u16string();
}

int TOVJSON::Append(std::unique_ptr<TOVCustomJSON> value) {
  if (!value || !IsMember(*value)) return -1;
  const int position = TlkJSONcustomlist::Append(std::move(value));
  // When the name is already indexed, Insert keeps the earlier position, so lookup by name still
  // finds the first member.
  index_.Insert(MemberObject(position)->Name(), position);
  return position;
}

void TOVJSON::RemoveAt(int position) {
  if (!InRange(position)) return;
  // The removed name's entry and the moved member's position both change;
  // removal is rare, so the index is simply built anew.
  index_.Clear();
  TlkJSONcustomlist::RemoveAt(position);
  RebuildIndex();
}

// Duplicate names are appended; such a member is reachable only by position, not by name.
int TOVJSON::AddMember(std::u16string name, std::unique_ptr<TOVCustomJSON> value) {
  if (!value) return -1;
  children_.push_back(std::make_unique<TlkJSONobjectmethod>(std::move(name), std::move(value)));
  const int position = ChildCount() - 1;
  index_.Insert(MemberObject(position)->Name(), position);
  return position;
}

// Answers nullptr out of range.
TlkJSONobjectmethod* TOVJSON::MemberObject(int position) const {
  // Append and AddMember let only members in.
  return InRange(position) ? static_cast<TlkJSONobjectmethod*>(
                                 children_[static_cast<std::size_t>(position)].get())
                           : nullptr;
}

TOVCustomJSON* TOVJSON::MemberByName(std::u16string_view name) const {
  const int position = index_.Find(name);
  // Answers the member's value, not the TlkJSONobjectmethod; Member(int) answers the latter.
  return position < 0 ? nullptr : MemberObject(position)->Value();
}

TOVCustomJSON* TOVJSON::MemberAt(int position) const {
  return MemberObject(position);
}

// The reading operations, such as IntegerAt, therefore read a member's value rather than the
// member itself.
const TOVCustomJSON& TOVJSON::ReadableAt(int position) const {
  return *MemberObject(position)->Value();
}

void TOVJSON::RebuildIndex() {
  index_.Clear();
  // Inserting from position 0 upwards makes the lowest position win again among duplicate names.
  for (int i = 0; i < ChildCount(); ++i) index_.Insert(MemberObject(i)->Name(), i);
}

// --- helpers -----------------------------------------------------------------

std::string MemberValueText(const TOVCustomJSON* object, std::string_view name) {
  const TOVCustomJSON* value = object ? object->Member(name) : nullptr;
  // A container or null reports a null variant, which converts to empty text.
  return value ? Utf16ToAnsi(VariantToText(value->GetValue())) : std::string();
}

std::int32_t MemberValueInteger(const TOVCustomJSON* object, std::string_view name) {
  std::int32_t out = 0;
  // The text "-7" gives -7, and a boolean's "True" is no decimal integer and gives 0.
  return TryDecimalToInt32(MemberValueText(object, name), out) ? out : 0;
}

int ListAppend(TOVSONList& list, std::unique_ptr<TOVCustomJSON> value) {
  return list.Append(std::move(value));
}

int AddMember(TOVJSON& object, std::string_view name, std::unique_ptr<TOVCustomJSON> value) {
  // A null value is rejected before the name is widened.
  if (!value) return -1;
  return object.AddMember(AnsiToUtf16(name), std::move(value));
}

}  // namespace av
