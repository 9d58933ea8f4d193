// A stream that replaces a file as a whole: record files and CSV exports are
// written through it. The bytes go to a temporary file beside the target;
// Commit makes them durable and renames the temporary file over the target.
// Without Commit (an exception, a cancelled save) the temporary file is
// deleted and the old file stays as it was.
//
// Writing is sequential: Seek can only report the position. Small writes are
// collected in a buffer so that many tiny values cost few system calls.
// One thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/stream.h"
#include "platform/env.h"

namespace av {

class FileWriteStream : public Stream {
 public:
  static constexpr std::size_t kDefaultBufferSize = 64 * 1024;

  // Creates the temporary file in the target's folder; throws av::IoError
  // when it cannot be created.
  explicit FileWriteStream(const std::string& path, std::size_t buffer_size = kDefaultBufferSize);
  // Without Commit: closes and deletes the temporary file; never throws.
  ~FileWriteStream() override;

  // Always 0: the stream does not read.
  std::size_t Read(void* buffer, std::size_t count) override;
  // Throws av::IoError from the file system; av::Exception after Commit.
  void Write(const void* buffer, std::size_t count) override;
  // Only a seek that stays at the current position is allowed (this is how
  // the position is asked for); any other throws av::Exception.
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
  std::int64_t Size() override { return position_; }
  // A no-op when size equals the bytes written so far (a writer truncating
  // the fresh stream to 0); anything else throws av::Exception.
  void SetSize(std::int64_t size) override;

  // Writes the buffer, syncs and closes the temporary file, gives it the old
  // file's permissions and renames it over the target, then syncs the
  // folder. On failure the temporary file is deleted, the target is
  // untouched and the error (av::IoError) propagates. Afterwards the stream
  // accepts no more writes.
  void Commit();

  const std::string& path() const { return path_; }
  const std::string& temp_path() const { return temp_path_; }

 private:
  void FlushBuffer();
  void Discard() noexcept;

  std::string path_;
  std::string temp_path_;
  std::unique_ptr<platform::WritableFile> file_;
  std::string buffer_;
  std::size_t buffer_size_;
  std::int64_t position_ = 0;
  bool committed_ = false;
};

}  // namespace av
