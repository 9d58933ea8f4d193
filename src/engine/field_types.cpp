/*
 * Answers questions about field type codes by their integer value. Accepted and blob types are
 * code ranges, and names come from a table in code order. The byte sizes of the classic layout and
 * the storage kind of the record store come from switches. The two sizings differ: a boolean takes
 * 2 bytes in the classic layout but 1 when stored, and a date takes 4 bytes against 8.
 */
#include "engine/field_types.h"

#include <array>

namespace av {
namespace {

// Indexed by code, so the order must follow the enum values 0 to 29.
constexpr std::array<std::string_view, kFieldTypeCount> kNames = {
    "ftUnknown",    "ftString",     "ftSmallint", "ftInteger",     "ftWord",      "ftBoolean",
    "ftFloat",      "ftCurrency",   "ftBCD",      "ftDate",        "ftTime",      "ftDateTime",
    "ftBytes",      "ftVarBytes",   "ftAutoInc",  "ftBlob",        "ftMemo",      "ftGraphic",
    "ftFmtMemo",    "ftParadoxOle", "ftDBaseOle", "ftTypedBinary", "ftCursor",    "ftFixedChar",
    "ftWideString", "ftLargeint",   "ftADT",      "ftArray",       "ftReference", "ftDataSet",
};

int Code(FieldType type) {
  return static_cast<int>(type);
}

}  // namespace

std::string_view FieldTypeName(FieldType type) {
  const int code = Code(type);
  // A code outside the table gives "ftUnknown" instead of reading out of range.
  if (code < 0 || code >= kFieldTypeCount) return kNames[0];
  return kNames[static_cast<std::size_t>(code)];
}

bool IsAcceptedFieldType(FieldType type) {
  const int code = Code(type);
  // Leaves out 0, 22 and 27 to 29.
  return (code >= 1 && code <= 21) || (code >= 23 && code <= 26);
}

bool IsBlobFieldType(FieldType type) {
  const int code = Code(type);
  return code >= 15 && code <= 21;
}

bool IsFixedFieldType(FieldType type) {
  return IsAcceptedFieldType(type) && !IsBlobFieldType(type);
}

std::size_t FieldDataSize(FieldType type, int size) {
  // A negative size counts as 0: ftString of size 10 takes 11 bytes, and with size -3 it takes 1.
  const std::size_t n = size > 0 ? static_cast<std::size_t>(size) : 0;
  switch (type) {
    case FieldType::kString:
    case FieldType::kFixedChar:
      return n + 1;
    case FieldType::kSmallint:
    case FieldType::kWord:
    case FieldType::kBoolean:
      return 2;
    case FieldType::kInteger:
    case FieldType::kDate:
    case FieldType::kTime:
    case FieldType::kAutoInc:
      return 4;
    case FieldType::kFloat:
    case FieldType::kCurrency:
    case FieldType::kDateTime:
    case FieldType::kLargeint:
      return 8;
    case FieldType::kBCD:
      return 34;
    case FieldType::kVarBytes:
      return n + 2;
    case FieldType::kWideString:
      // Two bytes per character plus two: size 10 takes 22 bytes.
      return 2 * n + 2;
    case FieldType::kBytes:
      return n;
    default:  // ftADT, the blob types, types a dataset does not hold
      return 0;
  }
}

bool IsIdFieldType(FieldType type) {
  switch (type) {
    case FieldType::kSmallint:
    case FieldType::kInteger:
    case FieldType::kWord:
    // ftBytes is accepted as well as the integer types.
    case FieldType::kBytes:
    case FieldType::kAutoInc:
      return true;
    default:
      return false;
  }
}

StorageKind StorageKindOf(FieldType type) {
  switch (type) {
    case FieldType::kString:
    case FieldType::kFixedChar:
    case FieldType::kWideString:
      return StorageKind::kText;
    case FieldType::kBytes:
    case FieldType::kVarBytes:
      return StorageKind::kBytes;
    case FieldType::kSmallint:
    case FieldType::kInteger:
    case FieldType::kWord:
    case FieldType::kAutoInc:
      return StorageKind::kInt32;
    case FieldType::kLargeint:
      return StorageKind::kInt64;
    case FieldType::kBoolean:
      return StorageKind::kBool;
    case FieldType::kFloat:
      return StorageKind::kFloat;
    case FieldType::kCurrency:
    case FieldType::kBCD:
      return StorageKind::kCurrency;
    case FieldType::kDate:
    case FieldType::kTime:
    case FieldType::kDateTime:
      return StorageKind::kDateTime;
    default:
      // ftCursor, ftADT and codes outside the enum fall here and get kNone.
      return IsBlobFieldType(type) ? StorageKind::kMemo : StorageKind::kNone;
  }
}

std::size_t StoredNumberWidth(StorageKind kind) {
  switch (kind) {
    case StorageKind::kInt32:
      return 4;
    // One byte here, against two for ftBoolean in FieldDataSize.
    case StorageKind::kBool:
      return 1;
    case StorageKind::kInt64:
    case StorageKind::kFloat:
    case StorageKind::kCurrency:
    case StorageKind::kDateTime:
      // Dates and times take 8 bytes here, although ftDate and ftTime take 4 in the classic
      // layout.
      return 8;
    default:
      return 0;
  }
}

}  // namespace av
