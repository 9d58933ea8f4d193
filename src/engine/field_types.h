// The field type codes of datasets and structure files (the numbers 0 to 29
// stored in "csv.struct"), which of them a dataset accepts, how many bytes a
// value takes in the classic record layout, and how our record store keeps a
// value of each type. Pure; callable from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace av {

// The codes are stored in structure files: never renumber.
enum class FieldType : int {
  kUnknown = 0,
  kString = 1,
  kSmallint = 2,
  kInteger = 3,
  kWord = 4,
  kBoolean = 5,
  kFloat = 6,
  kCurrency = 7,
  kBCD = 8,
  kDate = 9,
  kTime = 10,
  kDateTime = 11,
  kBytes = 12,
  kVarBytes = 13,
  kAutoInc = 14,
  kBlob = 15,
  kMemo = 16,
  kGraphic = 17,
  kFmtMemo = 18,
  kParadoxOle = 19,
  kDBaseOle = 20,
  kTypedBinary = 21,
  kCursor = 22,
  kFixedChar = 23,
  kWideString = 24,
  kLargeint = 25,
  kADT = 26,
  kArray = 27,
  kReference = 28,
  kDataSet = 29,
};

inline constexpr int kFieldTypeCount = 30;

// "ftString", "ftSmallint" ...; "ftUnknown" for codes outside 0..29.
std::string_view FieldTypeName(FieldType type);

// A dataset holds fields of the types 1 to 21 and 23 to 26.
bool IsAcceptedFieldType(FieldType type);

// Types 15 to 21 keep their value in a text slot of unbounded length; the
// other accepted types are the "fixed" ones of the classic layout.
bool IsBlobFieldType(FieldType type);
bool IsFixedFieldType(FieldType type);

// Bytes a value of a fixed type takes in the classic layout (strings: size
// + 1 for the NUL, wide strings 2 x size + 2, BCD 34, ...); 0 for the blob
// types and for types a dataset does not accept.
std::size_t FieldDataSize(FieldType type, int size);

// The integer types that may carry a record's "ID" (the sort keeps its
// position by it).
bool IsIdFieldType(FieldType type);

// How our record store keeps a value. Every value is a byte string; the empty
// string is null. Numbers have a fixed width in host byte order.
enum class StorageKind : std::uint8_t {
  kText,      // ftString, ftFixedChar, ftWideString: at most `size` bytes, no NUL
  kBytes,     // ftBytes, ftVarBytes: at most `size` bytes, any byte
  kMemo,      // types 15 to 21: any length, any byte
  kNone,      // ftADT: holds no value (always null)
  kInt32,     // ftSmallint, ftInteger, ftWord, ftAutoInc: 4 bytes
  kInt64,     // ftLargeint: 8 bytes
  kBool,      // ftBoolean: 1 byte, 0 or 1
  kFloat,     // ftFloat: 8-byte double
  kCurrency,  // ftCurrency, ftBCD: 8-byte integer of ten-thousandths
  kDateTime,  // ftDate, ftTime, ftDateTime: 8-byte double, days since 1899-12-30
};

// kNone for types a dataset does not accept.
StorageKind StorageKindOf(FieldType type);

// Width of a stored number, 0 for the text-like kinds.
std::size_t StoredNumberWidth(StorageKind kind);

inline bool IsTextLike(StorageKind kind) {
  return kind == StorageKind::kText || kind == StorageKind::kBytes || kind == StorageKind::kMemo;
}

}  // namespace av
