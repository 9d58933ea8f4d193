// TXReader reads typed values (tx_value.h) from a stream through a private
// buffer: a value held by the buffer costs no stream call. Texts come back
// as Windows-1252. Every failure throws EReadError.
//
// A reader lives for one load and is used by one thread. It never owns the
// stream; destroying it moves the stream back to Position(), so the stream
// stands right after the last value consumed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/error.h"
#include "engine/stream.h"
#include "engine/tx_value.h"

namespace av {

// Messages: "TXReader.EReadError: <what> At <stream position>", or the bare
// "SReadError" when the stream ends inside a value.
class EReadError : public Exception {
 public:
  explicit EReadError(const std::string& message) : Exception(message) {}
};

class TXReader {
 public:
  TXReader(Stream& stream, std::size_t buffer_size);
  ~TXReader();
  TXReader(const TXReader&) = delete;
  TXReader& operator=(const TXReader&) = delete;

  // The four bytes "TPF0", else "SInvalidImage".
  void ReadSignature();
  // Tag 1 / tag 0. Another tag is skipped as a whole value, then the read
  // fails naming the expected tag.
  void ReadListBegin() { CheckValue(ValueType::kList); }
  void ReadListEnd() { CheckValue(ValueType::kEndOfList); }
  // The next tag without consuming it.
  ValueType NextValue() {
    if (pos_ == end_) Refill();
    return static_cast<ValueType>(buffer_[pos_]);
  }
  bool EndOfList() { return NextValue() == ValueType::kEndOfList; }
  // Consumes and returns the next tag.
  ValueType ReadValue() { return static_cast<ValueType>(ReadByte()); }

  bool ReadBoolean() {  // tags 8, 9
    const ValueType tag = ReadValue();
    if (tag == ValueType::kFalse) return false;
    if (tag != ValueType::kTrue) FailInvalid("ReadBoolean");
    return true;
  }
  std::int32_t ReadInteger();  // tags 2, 3, 4
  std::int64_t ReadInt64();    // tag 19 or an integer tag
  double ReadFloat();          // tag 5 or anything ReadInt64 takes
  // Tags 6 and 12 as they are; 18 and 20 converted to Windows-1252 ("?" for
  // what it lacks). Malformed UTF-8 in tag 20 gives the empty text.
  std::string ReadString();
  // ReadString into `out`, reusing its capacity (the record loader's way).
  void ReadStringInto(std::string& out);
  // Tags 6 and 12 widened from Windows-1252; 18 as stored; 20 decoded
  // (malformed: empty).
  std::u16string ReadWideString();

  // Passes over the next value, however deeply nested.
  void SkipValue();
  // Exactly `count` raw bytes, else "SReadError".
  void ReadBytes(void* buffer, std::size_t count);

  // The logical position: the stream's position less the buffered bytes not
  // yet consumed. Kept without asking the stream, which therefore must not
  // be moved by others while the reader lives.
  std::int64_t Position() const { return origin_ + static_cast<std::int64_t>(pos_); }
  // Moves the stream and empties the buffer.
  void SetPosition(std::int64_t position);

 private:
  std::uint8_t ReadByte() {
    if (pos_ == end_) Refill();
    return static_cast<std::uint8_t>(buffer_[pos_++]);
  }
  std::uint32_t ReadUInt32();
  void Refill();
  void SkipBytes(std::uint64_t count);
  // Appends `count` payload bytes to `out`, growing it only as bytes arrive.
  void AppendBytes(std::string& out, std::uint64_t count);
  // Passes over the payload of a value whose tag was just read; a List or
  // Collection is only opened (pushed on skip_stack_) for SkipValue to walk.
  void SkipPayload(std::uint8_t tag);
  void CheckValue(ValueType expected);
  [[noreturn]] void Fail(const std::string& text);
  [[noreturn]] void FailInvalid(const std::string& text);

  Stream& stream_;
  std::unique_ptr<char[]> buffer_;
  std::size_t size_;
  std::size_t pos_ = 0;                   // next byte to consume
  std::size_t end_ = 0;                   // valid bytes in the buffer
  std::int64_t origin_ = 0;               // stream position of buffer_[0]
  std::vector<std::uint8_t> skip_stack_;  // open containers of SkipValue
  std::string scratch_;                   // UTF-8 bytes of tag 20
};

}  // namespace av
