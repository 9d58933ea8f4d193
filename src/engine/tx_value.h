// The tags of the typed binary value format (record files and other stored
// value streams): every value is one tag byte followed by its payload, all
// numbers little-endian. Shared by TXReader and TXWriter; see
// docs/formats.md for worked examples.
#pragma once

#include <cstdint>

namespace av {

enum class ValueType : std::uint8_t {
  kEndOfList = 0,    // no payload
  kList = 1,         // values up to a kEndOfList
  kInt8 = 2,         // 1 byte signed
  kInt16 = 3,        // 2 bytes signed
  kInt32 = 4,        // 4 bytes signed
  kExtended = 5,     // 10 bytes, 80-bit extended float
  kShortString = 6,  // 1 byte length, bytes
  kIdent = 7,        // as kShortString
  kFalse = 8,
  kTrue = 9,
  kBinary = 10,      // 4 byte length, bytes
  kSet = 11,         // untagged short strings up to an empty one
  kLongString = 12,  // 4 byte length, bytes
  kNil = 13,
  kCollection = 14,  // items up to kEndOfList (see TXReader::SkipValue)
  kSingle = 15,      // 4 bytes
  kCurrency = 16,    // 8 bytes
  kDate = 17,        // 8 bytes
  kWideString = 18,  // 4 byte count of UTF-16LE units, 2 bytes each
  kInt64 = 19,       // 8 bytes signed
  kUtf8String = 20,  // 4 byte length, UTF-8 bytes
};

// "TPF0", the first four bytes of every value stream.
inline constexpr char kTxSignature[4] = {'T', 'P', 'F', '0'};

}  // namespace av
