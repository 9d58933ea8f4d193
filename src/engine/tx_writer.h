// TXWriter writes typed values (tx_value.h) to a stream through a private
// buffer, so that many small values cost few stream calls. Texts are
// Windows-1252; those with a character above 127 are stored as UTF-8.
//
// A writer lives for one save and is used by one thread. It never owns the
// stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "engine/stream.h"
#include "engine/tx_value.h"

namespace av {

class TXWriter {
 public:
  TXWriter(Stream& stream, std::size_t buffer_size);
  // Flushes; a failure to write is swallowed here (call Flush to see it).
  ~TXWriter();
  TXWriter(const TXWriter&) = delete;
  TXWriter& operator=(const TXWriter&) = delete;

  // Bytes in the comments are hex.
  void WriteSignature();                                      // 54 50 46 30
  void WriteListBegin() { WriteValue(ValueType::kList); }     // 01
  void WriteListEnd() { WriteValue(ValueType::kEndOfList); }  // 00
  void WriteBoolean(bool value) {                             // 09 true, 08 false
    WriteValue(value ? ValueType::kTrue : ValueType::kFalse);
  }
  // The shortest of 02 + 1 byte, 03 + 2 bytes, 04 + 4 bytes.
  void WriteInteger(std::int32_t value);
  // Always tag 19 (hex 13) + 8 bytes; the record store never writes it.
  void WriteInt64(std::int64_t value);
  // 05 + the 10-byte extended value.
  void WriteFloat(double value);
  // Text with a byte above 127: tag 20 (hex 14), 4-byte length, UTF-8
  // bytes. Otherwise, longer than 255 bytes: tag 12 (hex 0C), 4-byte length,
  // bytes; else tag 6, 1-byte length, bytes.
  void WriteString(std::string_view text);
  // Tag byte and payload as given; for formats and tests that need a value
  // the writer has no operation for.
  void WriteValue(ValueType type) { WriteByte(static_cast<std::uint8_t>(type)); }
  void WriteBytes(const void* data, std::size_t count) {
    if (count <= size_ - count_) {  // the usual case: room in the buffer
      std::memcpy(buffer_.get() + count_, data, count);
      count_ += count;
      return;
    }
    WriteBytesSlow(data, count);
  }

  // Hands the buffered bytes to the stream; throws the stream's error.
  void Flush();
  // The logical position: the stream's position plus the buffered bytes.
  std::int64_t Position();
  // Flushes, then moves the stream.
  void SetPosition(std::int64_t position);

 private:
  void WriteBytesSlow(const void* data, std::size_t count);
  void WriteUtf8String(std::string_view text, std::size_t utf8_length);
  void WriteByte(std::uint8_t byte) {
    if (count_ == size_) Flush();
    buffer_[count_++] = static_cast<char>(byte);
  }

  Stream& stream_;
  std::unique_ptr<char[]> buffer_;
  std::size_t size_;
  std::size_t count_ = 0;  // bytes waiting in the buffer
};

}  // namespace av
