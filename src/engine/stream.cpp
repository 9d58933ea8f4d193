/*
 * Stream works out its size through its own Seek calls. MemoryStream keeps its bytes in a string
 * with a position that may lie past the end: reads there give nothing, and writes there grow the
 * string first.
 */
#include "engine/stream.h"

#include <algorithm>
#include <cstring>

#include "common/error.h"

namespace av {

std::int64_t Stream::Size() {
  // Seeking to the end moves the position, so it is noted first and put back afterwards.
  const std::int64_t position = Position();
  const std::int64_t size = Seek(0, SeekOrigin::kEnd);
  SetPosition(position);
  return size;
}

void Stream::SetSize(std::int64_t) {
  throw Exception("Stream size cannot be changed");
}

std::size_t MemoryStream::Read(void* buffer, std::size_t count) {
  // A position at or past the end reads nothing; without this check, the subtraction below would
  // wrap around.
  if (position_ >= bytes_.size()) return 0;
  const std::size_t n = std::min(count, bytes_.size() - position_);
  std::memcpy(buffer, bytes_.data() + position_, n);
  position_ += n;
  return n;
}

void MemoryStream::Write(const void* buffer, std::size_t count) {
  if (count == 0) return;
  // Away from the end, the resize comes first: at position 10 over 4 bytes, bytes 4 to 9 become
  // zero before the copy lands at 10.
  if (position_ == bytes_.size()) {
    bytes_.append(static_cast<const char*>(buffer), count);
  } else {
    if (position_ + count > bytes_.size()) bytes_.resize(position_ + count);
    std::memcpy(bytes_.data() + position_, buffer, count);
  }
  position_ += count;
}

std::int64_t MemoryStream::Seek(std::int64_t offset, SeekOrigin origin) {
  std::int64_t base = 0;
  switch (origin) {
    case SeekOrigin::kBegin:
      break;
    case SeekOrigin::kCurrent:
      base = static_cast<std::int64_t>(position_);
      break;
    case SeekOrigin::kEnd:
      base = static_cast<std::int64_t>(bytes_.size());
      break;
  }
  const std::int64_t target = base + offset;
  position_ = target < 0 ? 0 : static_cast<std::size_t>(target);
  return static_cast<std::int64_t>(position_);
}

void MemoryStream::SetSize(std::int64_t size) {
  const std::size_t new_size = size < 0 ? 0 : static_cast<std::size_t>(size);
  bytes_.resize(new_size);
  position_ = std::min(position_, new_size);
}

std::string MemoryStream::TakeBytes() {
  // A moved-from string has an unspecified state, so clear makes sure the stream is left empty.
  std::string bytes = std::move(bytes_);
  bytes_.clear();
  position_ = 0;
  return bytes;
}

}  // namespace av
