// Walking the records of a record file straight over its bytes (a mapping or
// a memory stream), for the word scanners: where a record ends, and the raw
// values of a record, without a reader and without copying.
//
// Only the usual form is taken: tags our writer uses and their plain
// relatives, with every length inside the bytes. For anything else (a value
// a reader would fail on, a nested list, a wide string, a truncated file)
// these functions answer "not usual" and the caller lets a TXReader read
// that record, which gives the same result or the exact error.
//
// Pure functions over bytes; callable from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/field_types.h"
#include "engine/tx_value.h"

namespace av {
class TXReader;
}

namespace av::record_bytes {

inline constexpr std::size_t kNotUsual = static_cast<std::size_t>(-1);

// How the loader reads a field's value: ReadString, ReadInteger, ReadBoolean
// or ReadFloat.
enum class ValueClass : std::uint8_t { kString, kInteger, kBoolean, kFloat };

// The class a field of that kind is read with. ftADT (kNone) values are read
// as strings, like every type without a class of its own.
ValueClass ClassOf(StorageKind kind);

namespace detail {

inline std::uint32_t Load32(const unsigned char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;  // little-endian hosts only, as the codec
}

// Bytes the value at p takes (tag included), or 0 when its tag is not one
// of the usual ones or it does not fit before end.
inline std::size_t ValueSize(const unsigned char* p, const unsigned char* end) {
  const auto left = static_cast<std::size_t>(end - p);
  std::size_t n;
  switch (static_cast<ValueType>(*p)) {
    case ValueType::kShortString:
      if (left < 2) return 0;
      n = 2 + std::size_t{p[1]};
      break;
    case ValueType::kUtf8String:
    case ValueType::kLongString:
      if (left < 5) return 0;
      n = 5 + std::size_t{Load32(p + 1)};
      break;
    case ValueType::kInt8:
      n = 2;
      break;
    case ValueType::kInt16:
      n = 3;
      break;
    case ValueType::kInt32:
      n = 5;
      break;
    case ValueType::kExtended:
      n = 11;
      break;
    case ValueType::kInt64:
      n = 9;
      break;
    case ValueType::kFalse:
    case ValueType::kTrue:
      n = 1;
      break;
    default:
      return 0;
  }
  return n <= left ? n : 0;
}

inline bool Accepts(ValueClass cls, unsigned char tag) {
  switch (cls) {
    case ValueClass::kString:
      return tag == 6 || tag == 12 || tag == 20;
    case ValueClass::kInteger:
      return tag >= 2 && tag <= 4;
    case ValueClass::kBoolean:
      return tag == 8 || tag == 9;
    case ValueClass::kFloat:
      return (tag >= 2 && tag <= 5) || tag == 19;
  }
  return false;
}

}  // namespace detail

// The record starting at bytes[pos] walked as the filter's byte pass walks
// it (the group's integer and every value skipped, every null flag read as a
// boolean): the offset of its closing EndOfList tag, or kNotUsual.
inline std::size_t SkipRecord(std::string_view bytes, std::size_t pos, int field_count) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* end = b + bytes.size();
  if (pos >= bytes.size() || b[pos] != 0x01) return kNotUsual;
  const unsigned char* p = b + pos + 1;
  for (;;) {
    if (p >= end) return kNotUsual;
    std::size_t n = detail::ValueSize(p, end);  // the group's integer
    if (n == 0) return kNotUsual;
    p += n;
    for (int f = 0; f < field_count; ++f) {
      if (p >= end) return kNotUsual;
      const unsigned char flag = *p++;
      if (flag == 0x09) continue;
      if (flag != 0x08 || p >= end) return kNotUsual;
      n = detail::ValueSize(p, end);
      if (n == 0) return kNotUsual;
      p += n;
    }
    if (p >= end) return kNotUsual;
    if (*p == 0) return static_cast<std::size_t>(p - b);
  }
}

// Parses the record at bytes[pos] as the loader reads it with these value
// classes (one per field), without storing anything. Calls
// value(field, tag, payload) for every value in order, tag 0 for a null one
// (a record of several groups names every field again, and the last group
// is what a loader keeps); for length-prefixed tags the payload is the
// text's bytes, for the others the bytes after the tag. Answers the
// offset of the closing tag, or kNotUsual when a reader could decide
// otherwise or fail (the calls made so far are then void).
template <typename ValueFn>
std::size_t ParseRecord(std::string_view bytes, std::size_t pos, const ValueClass* classes,
                        int field_count, ValueFn&& value) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* end = b + bytes.size();
  if (pos >= bytes.size() || b[pos] != 0x01) return kNotUsual;
  const unsigned char* p = b + pos + 1;
  for (;;) {
    if (p >= end || !detail::Accepts(ValueClass::kInteger, *p)) return kNotUsual;
    std::size_t n = detail::ValueSize(p, end);
    if (n == 0) return kNotUsual;
    p += n;
    for (int f = 0; f < field_count; ++f) {
      if (p >= end) return kNotUsual;
      const unsigned char flag = *p++;
      if (flag == 0x09) {
        value(f, static_cast<unsigned char>(0), std::string_view());
        continue;
      }
      if (flag != 0x08 || p >= end) return kNotUsual;
      const unsigned char tag = *p;
      if (!detail::Accepts(classes[f], tag)) return kNotUsual;
      n = detail::ValueSize(p, end);
      if (n == 0) return kNotUsual;
      const std::size_t head = (tag == 6) ? 2 : (tag == 12 || tag == 20) ? 5 : 1;
      value(f, tag, std::string_view(reinterpret_cast<const char*>(p + head), n - head));
      p += n;
    }
    if (p >= end) return kNotUsual;
    if (*p == 0) return static_cast<std::size_t>(p - b);
  }
}

// Where a record probably starts at or after `from`: the List tag of the
// first "00 01 02 00" (the end of a record, then a record's List tag and its
// integer 0). Only a guess: the bytes of a value can look the same, so a
// caller confirms it by walking to it from a known record. npos when there
// is none.
std::size_t GuessRecordStart(std::string_view bytes, std::size_t from);

// Puts the reader into the state it would be in at `position` had it been set
// to `anchor` (its last SetPosition, 0 for a fresh one) and read on from
// there: its buffer refills fall on the same offsets, so an error it raises
// names the same stream position as it would have.
void RepositionReader(TXReader& reader, std::int64_t anchor, std::int64_t position,
                      std::size_t buffer_size);

}  // namespace av::record_bytes
