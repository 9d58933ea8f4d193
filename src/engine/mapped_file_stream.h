// A read-only stream over a whole file mapped into memory. Record files are
// read through it, and the word scanners search its bytes in place. While
// the mapping lives, the file is shared for reading only.
//
// Opening never throws: a file that cannot be opened after the retries gives
// an empty stream. Each thread opens its own stream; the object itself is
// used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/stream.h"
#include "platform/env.h"

namespace av {

class TMappedFileStream : public Stream {
 public:
  // Another process may hold the file for a moment: so many attempts, with
  // the pause after each failed one.
  static constexpr int kOpenAttempts = 5;
  static constexpr int kOpenRetryMs = 50;

  explicit TMappedFileStream(const std::string& file_name);
  ~TMappedFileStream() override;

  // Copies min(count, size - position) bytes.
  std::size_t Read(void* buffer, std::size_t count) override;
  // Throws av::Exception "TMappedFileStream is read only".
  void Write(const void* buffer, std::size_t count) override;
  // The result is kept within 0 and the size.
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
  std::int64_t Size() override { return size_; }
  // Throws av::Exception "TMappedFileStream is read only".
  void SetSize(std::int64_t size) override;

  // Start of the mapped bytes; nullptr for an empty stream.
  const char* BaseAddress() const { return base_; }
  std::string_view Bytes() const { return {base_, static_cast<std::size_t>(size_)}; }

 private:
  std::unique_ptr<platform::MappedFile> file_;
  const char* base_ = nullptr;
  std::int64_t size_ = 0;
  std::int64_t position_ = 0;
};

}  // namespace av
