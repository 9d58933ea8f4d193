// Byte streams the value codec and the record store work on: an abstract
// stream with a position (in the manner of a Delphi TStream) and an in-memory
// stream owning its bytes. File streams live in mapped_file_stream.h (reading)
// and file_write_stream.h (writing).
//
// A stream object is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace av {

enum class SeekOrigin { kBegin, kCurrent, kEnd };

class Stream {
 public:
  virtual ~Stream() = default;
  Stream() = default;
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // Copies up to `count` bytes from the position on and advances it. Returns
  // the number of bytes copied; 0 at the end.
  virtual std::size_t Read(void* buffer, std::size_t count) = 0;
  // Writes all `count` bytes at the position or throws.
  virtual void Write(const void* buffer, std::size_t count) = 0;
  // Moves the position; returns the new position.
  virtual std::int64_t Seek(std::int64_t offset, SeekOrigin origin) = 0;
  // The size in bytes. The default seeks to the end and back.
  virtual std::int64_t Size();
  // Truncates or extends the stream. The default throws av::Exception: not
  // every stream can.
  virtual void SetSize(std::int64_t size);

  std::int64_t Position() { return Seek(0, SeekOrigin::kCurrent); }
  void SetPosition(std::int64_t position) { Seek(position, SeekOrigin::kBegin); }
};

// A stream over bytes it owns. The position may lie beyond the end; a write
// there fills the gap with zero bytes. Seeking below 0 stops at 0.
class MemoryStream : public Stream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::string bytes) : bytes_(std::move(bytes)) {}

  std::size_t Read(void* buffer, std::size_t count) override;
  void Write(const void* buffer, std::size_t count) override;
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
  std::int64_t Size() override { return static_cast<std::int64_t>(bytes_.size()); }
  void SetSize(std::int64_t size) override;

  // The bytes; the searches of the record store read them in place.
  const std::string& Bytes() const { return bytes_; }
  const char* BaseAddress() const { return bytes_.data(); }
  // Hands the bytes over and leaves the stream empty at position 0.
  std::string TakeBytes();

 private:
  std::string bytes_;
  std::size_t position_ = 0;
};

}  // namespace av
