#include "engine/record_data.h"

#include <algorithm>

#include "common/unique_number.h"
#include "platform/large_memory.h"

namespace av {

namespace {

// From this size on a chunk takes whole huge pages.
constexpr std::size_t kLargeChunk = 2 * 1024 * 1024;

}  // namespace

RecordArena::Chunk::Chunk(std::size_t size)
    : data_(size >= kLargeChunk ? static_cast<char*>(platform::AllocateLarge(size))
                                : new char[size]),
      size_(size) {}

RecordArena::Chunk::~Chunk() {
  if (data_ == nullptr) return;
  if (size_ >= kLargeChunk) {
    platform::FreeLarge(data_, size_);
  } else {
    delete[] data_;
  }
}

void* RecordArena::Allocate(std::size_t bytes) {
  bytes = (bytes + 3) & ~std::size_t{3};
  if (bytes > left_) {
    // A block larger than a quarter chunk (a huge memo) gets a chunk of its
    // own, so the current chunk's free tail is not wasted.
    if (bytes > kMaxChunk / 4 && left_ > 0) {
      chunks_.emplace_back(bytes);
      reserved_ += bytes;
      return chunks_.back().get();
    }
    const std::size_t size = std::max(chunk_size_, bytes);
    chunks_.emplace_back(size);
    reserved_ += size;
    next_ = chunks_.back().get();
    left_ = size;
    chunk_size_ = std::min(chunk_size_ * 2, kMaxChunk);
  }
  void* block = next_;
  next_ += bytes;
  left_ -= bytes;
  return block;
}

void RecordArena::Shrink(void* block, std::size_t allocated, std::size_t used) {
  allocated = (allocated + 3) & ~std::size_t{3};
  used = (used + 3) & ~std::size_t{3};
  char* start = static_cast<char*>(block);
  if (start + allocated != next_ || used > allocated) return;  // not the last block
  next_ = start + used;
  left_ += allocated - used;
}

void RecordArena::Clear() {
  chunks_.clear();
  next_ = nullptr;
  left_ = 0;
  chunk_size_ = kFirstChunk;
  reserved_ = 0;
}

std::uint32_t RecordIdSource::Next() {
  if (!seeded_) {
    seed_ = UniqueNumber();
    seeded_ = true;
  }
  // A bijective 32-bit mix (multiply-xorshift) of a Weyl sequence: distinct
  // counters give distinct 32-bit values before the cut to 28 bits.
  std::uint32_t x = seed_ + 0x9E3779B9u * ++counter_;
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x & 0x0FFFFFFFu;
}

TRecordData* BuildRecord(void* memory, std::span<const std::string_view> values,
                         std::uint32_t record_id, std::uint8_t status) {
  auto* record = static_cast<TRecordData*>(memory);
  record->record_id = record_id;
  record->status = status;
  record->reserved[0] = record->reserved[1] = record->reserved[2] = 0;
  std::uint32_t* ends = record->Ends();
  char* out = reinterpret_cast<char*>(ends + values.size());
  std::uint32_t end = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string_view value = values[i];
    if (!value.empty()) std::memcpy(out + end, value.data(), value.size());
    end += static_cast<std::uint32_t>(value.size());
    ends[i] = end;
  }
  return record;
}

}  // namespace av
