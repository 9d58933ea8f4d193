// The containers of the JSON value tree (see ov_json.h): TlkJSONcustomlist
// keeps an ordered list of owned children; TOVSONList is a JSON list of
// values, TOVJSON a JSON object whose children are members
// (TlkJSONobjectmethod), found by name through a TlkBalTree. Also the small
// helpers the article transfer builds and reads documents with.
//
// A container destroys its children last first. Used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hostlink/ov_json.h"
#include "hostlink/ov_json_bal_tree.h"

namespace av {

class TlkJSONcustomlist : public TOVCustomJSON {
 public:
  ~TlkJSONcustomlist() override;

  TOVCustomJSON* ChildAt(int position) const override;
  // Replaces the child at position and destroys the old one.
  void SetChildAt(int position, std::unique_ptr<TOVCustomJSON> value) override;
  int ChildCount() const override { return static_cast<int>(children_.size()); }

  // A member's name; in a list the position as decimal text. Empty out of
  // range.
  virtual std::u16string KeyAt(int position) const;
  // Takes the value over and answers its position; -1 (and the value is
  // destroyed) for nothing or for a value the container does not hold.
  virtual int Append(std::unique_ptr<TOVCustomJSON> value);
  // Destroys the child and moves the last child into its place.
  virtual void RemoveAt(int position);
  // -1 when value is not a child.
  int PositionOf(const TOVCustomJSON* value) const;

  // The child at position (in an object: the member's value) read as that
  // kind with the conversions of ov_json.h; 0, empty or false when the
  // position is out of range or the value does not convert.
  std::int32_t IntegerAt(int position) const;
  std::string TextAt(int position) const;  // Windows-1252
  std::u16string WideTextAt(int position) const;
  double FloatAt(int position) const;
  bool BooleanAt(int position) const;

 protected:
  TlkJSONcustomlist() = default;
  bool InRange(int position) const { return position >= 0 && position < ChildCount(); }
  // What the reading operations read at a valid position.
  virtual const TOVCustomJSON& ReadableAt(int position) const;

  std::vector<std::unique_ptr<TOVCustomJSON>> children_;
};

// A list holds values; it refuses object members.
class TOVSONList : public TlkJSONcustomlist {
 public:
  TOVSONList() = default;
  void SetChildAt(int position, std::unique_ptr<TOVCustomJSON> value) override;
  int Append(std::unique_ptr<TOVCustomJSON> value) override;
  JsonKind Kind() const override { return JsonKind::kList; }
};

class TOVJSON : public TlkJSONcustomlist {
 public:
  TOVJSON() = default;

  // Append a new member of the matching kind when there is none of that
  // name (an integer, currency or float member holds a number).
  void SetBooleanMember(std::string_view name, bool value) override;
  void SetIntegerMember(std::string_view name, std::int32_t value) override;
  void SetCurrencyMember(std::string_view name, Currency value) override;
  void SetFloatMember(std::string_view name, double value) override;
  void SetTextMember(std::string_view name, std::string_view value) override;

  // A member replaces the member at position; a plain value replaces that
  // member's value and keeps its name.
  void SetChildAt(int position, std::unique_ptr<TOVCustomJSON> value) override;
  std::u16string KeyAt(int position) const override;
  // Takes members only, and records their names in the index.
  int Append(std::unique_ptr<TOVCustomJSON> value) override;
  void RemoveAt(int position) override;
  JsonKind Kind() const override { return JsonKind::kObject; }

  // Appends a member and records it in the index; nothing (-1) without a
  // value.
  int AddMember(std::u16string name, std::unique_ptr<TOVCustomJSON> value);
  TlkJSONobjectmethod* MemberObject(int position) const;

 protected:
  TOVCustomJSON* MemberByName(std::u16string_view name) const override;
  TOVCustomJSON* MemberAt(int position) const override;
  const TOVCustomJSON& ReadableAt(int position) const override;

 private:
  template <class MakeValue>
  void SetOrAppend(std::string_view name, const JsonVariant& value, MakeValue make);
  void RebuildIndex();

  TlkBalTree index_;
};

// The named member's value in its text form (a number with the current
// decimal separator): empty when object is nullptr or has no such member, or
// the member is null or a container.
std::string MemberValueText(const TOVCustomJSON* object, std::string_view name);
// That text read as a decimal integer; 0 when it is none (so the number 3.5
// gives 0).
std::int32_t MemberValueInteger(const TOVCustomJSON* object, std::string_view name);
int ListAppend(TOVSONList& list, std::unique_ptr<TOVCustomJSON> value);
// The name is widened from Windows-1252. -1 and nothing added without value.
int AddMember(TOVJSON& object, std::string_view name, std::unique_ptr<TOVCustomJSON> value);

}  // namespace av
