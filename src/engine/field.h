// TField: one column of an open TVirtualDataSet, the way every Part reads and
// writes the values of the dataset's current record. Fields are made by Open
// from the field definitions and destroyed by Close: a TField pointer is
// valid only while its dataset stays open.
//
// Reading gives the value of the current record (or of the record being
// edited or appended); writing needs the dataset in edit or insert state.
// A field belongs to its dataset's thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "engine/field_types.h"

namespace av {

class TVirtualDataSet;

// A field value independent of the field type; std::monostate is null.
// Numbers of the integer types come as int64, floats, currencies and
// date-times as double.
using FieldValue = std::variant<std::monostate, std::int64_t, double, bool, std::string>;

class TField {
 public:
  TField(TVirtualDataSet& dataset, int index, std::string name, FieldType type, int size);
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;

  TVirtualDataSet& DataSet() const { return dataset_; }
  const std::string& FieldName() const { return name_; }
  // The name messages show.
  const std::string& DisplayName() const { return name_; }
  FieldType DataType() const { return type_; }
  StorageKind Kind() const { return kind_; }
  int Size() const { return size_; }
  int Index() const { return index_; }        // 0-based position among the fields
  int FieldNo() const { return index_ + 1; }  // 1-based
  // A read-only field takes values only while the dataset is loading.
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool read_only) { read_only_ = read_only; }

  // An empty text is null.
  bool IsNull() const;
  void Clear();

  // Text: strings as stored; numbers in the program's number format; booleans
  // "True"/"False"; dates "dd.mm.yyyy", times "hh:nn:ss". Null gives "".
  std::string AsString() const;
  // The stored bytes of a text, bytes or memo field without copying; valid
  // until the record or the cursor changes. Empty for other types.
  std::string_view TextView() const;
  // Text fields keep at most Size() characters and end at a NUL; memo and
  // blob fields keep everything. Other types parse the text (empty: null)
  // and throw av::Exception when it does not read as their type.
  void SetAsString(std::string_view text);

  // Null reads as 0 / false. Conversions between types follow the text
  // rules above; a text that does not read as the asked type throws.
  std::int32_t AsInteger() const;
  std::int64_t AsLargeInt() const;
  double AsFloat() const;
  bool AsBoolean() const;
  double AsDateTime() const;  // days since 30 December 1899
  // Smallint and word fields keep the low 16 bits; currency fields round to
  // four decimals; date fields keep the day, time fields the time of day.
  void SetAsInteger(std::int32_t value);
  void SetAsLargeInt(std::int64_t value);
  void SetAsFloat(double value);
  void SetAsBoolean(bool value);
  void SetAsDateTime(double value);

  FieldValue Value() const;
  void SetValue(const FieldValue& value);

  // This field's value of the current record of `source`, converted to this
  // field's type; null stays null.
  void AssignFrom(const TField& source);

 private:
  std::string_view Stored() const;
  void Store(std::string_view stored);
  std::int64_t StoredInteger(std::string_view stored) const;
  double StoredFloat(std::string_view stored) const;

  TVirtualDataSet& dataset_;
  int index_;
  std::string name_;
  FieldType type_;
  StorageKind kind_;
  int size_;
  bool read_only_ = false;
};

}  // namespace av
