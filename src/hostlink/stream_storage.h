// TStreamStorage: the named values of one pipe message, held as one byte
// buffer in exactly the layout they have on the wire, back to back in the
// order they were written:
//
//   name length  4 bytes  signed 32-bit K, the name's UTF-16 byte count
//   name         K bytes  UTF-16LE, no terminator
//   value length 8 bytes  signed 64-bit S
//   value        S bytes  boolean: 1 byte 00/01; integer: 4 bytes signed;
//                         text: UTF-16LE; binary: the bytes as they are
//
// All integers little-endian. The kind of a value is not stored: writer and
// reader agree on it by the name. Names are matched exactly (case-sensitive,
// as UTF-16).
//
// Reading finds names through an index (TStringHash) and, for names not yet
// passed, one forward scan from the scan position, so reading every value
// in any order costs a single pass. The buffer of a received message comes
// from another process: a value whose lengths run past the buffer ends the
// scan, and values of the wrong size for their kind (a boolean that is not
// 1 byte, an integer that is not 4, a text of odd length) read as absent.
//
// Belongs to one message; one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hostlink/string_hash.h"

namespace av {

class TStreamStorage {
 public:
  // Each appends one value at the end and records its name. An empty name
  // writes nothing, and so do the empty text and zero binary bytes (the
  // name stays absent). A name already present throws av::Exception
  // `Value with name "NAME" already exists`. Names are Windows-1252 text.
  void WriteBooleanValue(std::string_view name, bool value);
  void WriteIntegerValue(std::string_view name, std::int32_t value);
  void WriteTextValue(std::string_view name, std::u16string_view value);
  void WriteBinaryValue(std::string_view name, std::string_view bytes);

  // The named value, or false, 0 or the empty text when it is absent or
  // malformed.
  bool ReadBooleanValue(std::string_view name);
  std::int32_t ReadIntegerValue(std::string_view name);
  std::u16string ReadTextValue(std::string_view name);

  // The data area as it goes on the wire.
  std::string_view Bytes() const { return data_; }
  std::int64_t Size() const { return static_cast<std::int64_t>(data_.size()); }
  // Adds bytes received from the pipe to the data area; they are values to
  // be read, so the scan position stays where it is.
  void AppendReceived(std::string_view bytes) { data_.append(bytes); }
  // The furthest position reading has reached (the end after a write).
  std::int64_t ScanPosition() const { return scan_; }

 private:
  // The value behind a name recorded at `behind_name`, or nothing when its
  // length runs past the buffer.
  std::optional<std::string_view> ValueAt(std::size_t behind_name) const;
  // The named value: through the index, else scanning on.
  std::optional<std::string_view> FindValue(std::string_view name);
  // Scans from the scan position, recording names, until `wanted` is found
  // (or the end, or a malformed value); null wanted scans to the end.
  std::optional<std::string_view> Scan(const std::u16string* wanted);
  void Append(std::string_view name, std::string_view value);

  std::string data_;
  TStringHash index_;
  std::int64_t scan_ = 0;
};

}  // namespace av
