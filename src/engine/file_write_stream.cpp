#include "engine/file_write_stream.h"

#include <algorithm>

#include "common/error.h"
#include "common/paths.h"

namespace av {

FileWriteStream::FileWriteStream(const std::string& path, std::size_t buffer_size)
    : path_(path), buffer_size_(std::max<std::size_t>(buffer_size, 1)) {
  platform::Env& env = platform::Env::Current();
  // In the target's folder, so that the final rename stays on one file
  // system and is atomic.
  temp_path_ =
      ExtractFilePath(path) + "." + ExtractFileName(path) + "." + env.UniqueSuffix() + ".tmp";
  file_ = env.NewWritableFile(temp_path_);
  buffer_.reserve(buffer_size_);
}

FileWriteStream::~FileWriteStream() {
  if (!committed_) Discard();
}

std::size_t FileWriteStream::Read(void*, std::size_t) {
  return 0;
}

void FileWriteStream::Write(const void* buffer, std::size_t count) {
  if (committed_ || !file_) throw Exception("FileWriteStream is closed: " + path_);
  const char* data = static_cast<const char*>(buffer);
  if (buffer_.size() + count <= buffer_size_) {
    buffer_.append(data, count);
  } else {
    FlushBuffer();
    if (count < buffer_size_) {
      buffer_.append(data, count);
    } else {
      file_->Append(std::string_view(data, count));
    }
  }
  position_ += static_cast<std::int64_t>(count);
}

std::int64_t FileWriteStream::Seek(std::int64_t offset, SeekOrigin origin) {
  // Begin and end coincide with the position in a stream that only appends.
  const bool stays = origin == SeekOrigin::kBegin ? offset == position_ : offset == 0;
  if (!stays) throw Exception("FileWriteStream cannot seek: " + path_);
  return position_;
}

void FileWriteStream::SetSize(std::int64_t size) {
  if (size != position_) throw Exception("FileWriteStream cannot change its size: " + path_);
}

void FileWriteStream::Commit() {
  if (committed_ || !file_) throw Exception("FileWriteStream is closed: " + path_);
  platform::Env& env = platform::Env::Current();
  try {
    FlushBuffer();
    file_->Sync();
    file_->Close();
    file_.reset();
    // A read-only record file stays read-only after it is rewritten.
    if (env.Kind(path_) == platform::EntryKind::kFile) env.CopyPermissions(path_, temp_path_);
    env.RenameFile(temp_path_, path_);
  } catch (...) {
    Discard();
    throw;
  }
  committed_ = true;
  const std::string folder = ExtractFilePath(path_);
  env.SyncFolder(folder.empty() ? std::string("./") : folder);
}

void FileWriteStream::FlushBuffer() {
  if (buffer_.empty()) return;
  file_->Append(buffer_);
  buffer_.clear();
}

void FileWriteStream::Discard() noexcept {
  platform::Env& env = platform::Env::Current();
  buffer_.clear();
  try {
    if (file_) file_->Close();
  } catch (...) {
    // The file is deleted below either way.
  }
  file_.reset();
  try {
    if (env.Kind(temp_path_) != platform::EntryKind::kMissing) env.DeleteFile(temp_path_);
  } catch (...) {
    // Nothing more can be done; the target is untouched.
  }
}

}  // namespace av
