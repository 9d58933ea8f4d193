/*
 * Encodes typed values as a tag byte and a little-endian payload, collecting them in a fixed
 * buffer that reaches the stream only when full, on Flush, before a seek, or on destruction. Every
 * writer method ends in WriteBytes or WriteByte, which fall back to WriteBytesSlow or Flush when
 * room runs out.
 */
#include "engine/tx_writer.h"

#include <algorithm>
#include <cstring>

#include "common/code_page.h"
#include "engine/extended_float.h"

namespace av {

namespace {

// Bytes of the UTF-8 form of one Windows-1252 byte (all of them lie in the
// 16-bit range, so at most 3).
std::size_t Utf8Length(unsigned char c) {
  // A byte below 0x80 takes 1 byte; any other takes 2 when its code point is below 0x800 and 3
  // otherwise, the same split WriteUtf8String makes.
  if (c < 0x80) return 1;
  return AnsiToCodePoint(c) < 0x800 ? 2 : 3;
}

}  // namespace

// A size of 0 is raised to 1, so that a flushed buffer always has room for at least one byte.
TXWriter::TXWriter(Stream& stream, std::size_t buffer_size)
    : stream_(stream),
      buffer_(new char[std::max<std::size_t>(buffer_size, 1)]),
      size_(std::max<std::size_t>(buffer_size, 1)) {}

TXWriter::~TXWriter() {
  try {
    Flush();
  } catch (...) {
    // Destructors must not throw; a caller that cares has called Flush.
  }
}

void TXWriter::Flush() {
  if (count_ == 0) return;
  const std::size_t n = count_;
  count_ = 0;  // a failed write is not tried again by the destructor
  stream_.Write(buffer_.get(), n);
}

std::int64_t TXWriter::Position() {
  // Buffered bytes have not reached the stream yet: with 10 bytes buffered and the stream at 100,
  // the logical position is 110.
  return stream_.Position() + static_cast<std::int64_t>(count_);
}

void TXWriter::SetPosition(std::int64_t position) {
  // The buffered bytes belong at the old position, so they are written out before the seek.
  Flush();
  stream_.SetPosition(position);
}

void TXWriter::WriteBytesSlow(const void* data, std::size_t count) {
  const char* p = static_cast<const char*>(data);
  while (count > 0) {
    // A 10-byte write with 3 bytes of room copies 3, flushes, then copies the remaining 7 in as
    // many buffer loads as the buffer size needs.
    if (count_ == size_) Flush();
    const std::size_t n = std::min(count, size_ - count_);
    std::memcpy(buffer_.get() + count_, p, n);
    count_ += n;
    p += n;
    count -= n;
  }
}

void TXWriter::WriteSignature() {
  WriteBytes(kTxSignature, sizeof kTxSignature);
}

void TXWriter::WriteInteger(std::int32_t value) {
  std::uint8_t bytes[5];
  std::size_t n;
  const auto u = static_cast<std::uint32_t>(value);
  // For example, 300 gives 03 2C 01 and 70000 gives 04 70 11 01 00. Negative values go through the
  // unsigned copy, so -2 gives 02 FE.
  if (value >= -128 && value <= 127) {
    bytes[0] = static_cast<std::uint8_t>(ValueType::kInt8);
    n = 1;
  } else if (value >= -32768 && value <= 32767) {
    bytes[0] = static_cast<std::uint8_t>(ValueType::kInt16);
    n = 2;
  } else {
    bytes[0] = static_cast<std::uint8_t>(ValueType::kInt32);
    n = 4;
  }
  for (std::size_t i = 0; i < n; ++i) bytes[1 + i] = static_cast<std::uint8_t>(u >> (8 * i));
  WriteBytes(bytes, n + 1);
}

void TXWriter::WriteInt64(std::int64_t value) {
  std::uint8_t bytes[9];
  bytes[0] = static_cast<std::uint8_t>(ValueType::kInt64);
  const auto u = static_cast<std::uint64_t>(value);
  for (int i = 0; i < 8; ++i) bytes[1 + i] = static_cast<std::uint8_t>(u >> (8 * i));
  WriteBytes(bytes, sizeof bytes);
}

void TXWriter::WriteFloat(double value) {
  std::uint8_t bytes[11];
  bytes[0] = static_cast<std::uint8_t>(ValueType::kExtended);
  const ExtendedBytes extended = DoubleToExtended(value);
  std::memcpy(bytes + 1, extended.data(), extended.size());
  WriteBytes(bytes, sizeof bytes);
}

void TXWriter::WriteString(std::string_view text) {
  // Most texts are plain ASCII: one pass that the compiler can vectorize
  // decides that.
  unsigned char any = 0;
  for (char c : text) any |= static_cast<unsigned char>(c);
  // A byte above 127 sets bit 7 of the OR. The UTF-8 length is counted before anything is written,
  // because the 4-byte length prefix comes first.
  if (any >= 0x80) {
    std::size_t utf8_length = 0;
    for (char c : text) utf8_length += Utf8Length(static_cast<unsigned char>(c));
    WriteUtf8String(text, utf8_length);
    return;
  }
  std::uint8_t head[5];
  // Exactly 255 bytes still take the one-byte length; 256 switches to the long form.
  if (text.size() > 255) {
    head[0] = static_cast<std::uint8_t>(ValueType::kLongString);
    const auto n = static_cast<std::uint32_t>(text.size());
    for (int i = 0; i < 4; ++i) head[1 + i] = static_cast<std::uint8_t>(n >> (8 * i));
    WriteBytes(head, 5);
  } else {
    head[0] = static_cast<std::uint8_t>(ValueType::kShortString);
    head[1] = static_cast<std::uint8_t>(text.size());
    WriteBytes(head, 2);
  }
  if (!text.empty()) WriteBytes(text.data(), text.size());  // data() may be null
}

void TXWriter::WriteUtf8String(std::string_view text, std::size_t utf8_length) {
  // Encoded straight into the buffer, without an intermediate string.
  std::uint8_t head[5];
  head[0] = static_cast<std::uint8_t>(ValueType::kUtf8String);
  const auto n = static_cast<std::uint32_t>(utf8_length);
  for (int i = 0; i < 4; ++i) head[1 + i] = static_cast<std::uint8_t>(n >> (8 * i));
  WriteBytes(head, 5);
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      WriteByte(byte);
      continue;
    }
    const char32_t cp = AnsiToCodePoint(byte);
    if (cp < 0x800) {
      WriteByte(static_cast<std::uint8_t>(0xC0 | (cp >> 6)));
    } else {
      WriteByte(static_cast<std::uint8_t>(0xE0 | (cp >> 12)));
      WriteByte(static_cast<std::uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
    }
    WriteByte(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace av
