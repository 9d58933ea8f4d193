#include "engine/mapped_file_stream.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "common/error.h"

namespace av {

namespace {
constexpr char kReadOnly[] = "TMappedFileStream is read only";
}

TMappedFileStream::TMappedFileStream(const std::string& file_name) {
  platform::Env& env = platform::Env::Current();
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    try {
      // The platform layer opens, takes the size and maps in one call, and
      // releases what it opened when a step fails.
      file_ = env.MapFile(file_name);
      const std::string_view data = file_->Data();
      base_ = data.empty() ? nullptr : data.data();
      size_ = static_cast<std::int64_t>(data.size());
      return;
    } catch (const std::exception&) {
      file_.reset();
    }
    env.SleepMs(kOpenRetryMs);
  }
  // Left empty: a search over a file that cannot be opened finds nothing.
}

TMappedFileStream::~TMappedFileStream() = default;

std::size_t TMappedFileStream::Read(void* buffer, std::size_t count) {
  if (position_ >= size_) return 0;
  const auto left = static_cast<std::uint64_t>(size_ - position_);
  const std::size_t n = left < count ? static_cast<std::size_t>(left) : count;
  std::memcpy(buffer, base_ + position_, n);
  position_ += static_cast<std::int64_t>(n);
  return n;
}

void TMappedFileStream::Write(const void*, std::size_t) {
  throw Exception(kReadOnly);
}

std::int64_t TMappedFileStream::Seek(std::int64_t offset, SeekOrigin origin) {
  std::int64_t base = 0;
  switch (origin) {
    case SeekOrigin::kBegin:
      break;
    case SeekOrigin::kCurrent:
      base = position_;
      break;
    case SeekOrigin::kEnd:
      base = size_;
      break;
  }
  // Offsets come from file data at times; keep the sum from overflowing.
  std::int64_t target;
  if (offset > 0 && base > INT64_MAX - offset) {
    target = size_;
  } else {
    target = base + offset;
  }
  position_ = std::clamp<std::int64_t>(target, 0, size_);
  return position_;
}

void TMappedFileStream::SetSize(std::int64_t) {
  throw Exception(kReadOnly);
}

}  // namespace av
