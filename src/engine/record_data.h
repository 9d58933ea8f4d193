// One record of a dataset in memory, and the arena its blocks live in.
//
// A record is one variable-length block: a small header (TRecordData: the
// record id and status), then one 32-bit end offset per field, then the
// values' bytes back to back in their stored form (field_types.h). Value i
// spans [end[i-1], end[i]); an empty span is null. A block never changes:
// editing builds a new block, and the old one stays in the arena until the
// records are cleared. So a million records cost a million small bump
// allocations and no per-value heap strings, and sorting moves pointers only.
//
// Arena and blocks belong to one dataset and its thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/field_types.h"

namespace av {

struct TRecordData {
  std::uint32_t record_id;
  std::uint8_t status;  // 1 after posting an edit, 2 after posting a new record
  std::uint8_t reserved[3];

  const std::uint32_t* Ends() const { return reinterpret_cast<const std::uint32_t*>(this + 1); }
  std::uint32_t* Ends() { return reinterpret_cast<std::uint32_t*>(this + 1); }
  // Value `field` of a record with `field_count` fields.
  std::string_view Value(int field_count, int field) const {
    const std::uint32_t* ends = Ends();
    const std::uint32_t begin = field == 0 ? 0 : ends[field - 1];
    const char* base = reinterpret_cast<const char*>(ends + field_count);
    return {base + begin, ends[field] - begin};
  }
};

// Bytes of a block for `field_count` fields and `data_bytes` of values.
inline std::size_t RecordBlockSize(int field_count, std::size_t data_bytes) {
  return sizeof(TRecordData) + sizeof(std::uint32_t) * static_cast<std::size_t>(field_count) +
         data_bytes;
}

// Hands out 4-byte aligned blocks from chunks that grow from 16 KB to 4 MB,
// so small datasets stay small and big ones cost few allocations. Blocks are
// freed all at once.
class RecordArena {
 public:
  void* Allocate(std::size_t bytes);
  // Gives back the tail of the block allocated last (a loader allocates for
  // the largest outcome, then keeps what it used).
  void Shrink(void* block, std::size_t allocated, std::size_t used);
  void Clear();
  std::size_t BytesReserved() const { return reserved_; }

 private:
  static constexpr std::size_t kFirstChunk = 16 * 1024;
  static constexpr std::size_t kMaxChunk = 4 * 1024 * 1024;

  // A chunk of memory: small ones from the heap, big ones from the
  // platform's large (huge-page) blocks.
  class Chunk {
   public:
    explicit Chunk(std::size_t size);
    ~Chunk();
    Chunk(Chunk&& other) noexcept : data_(other.data_), size_(other.size_) {
      other.data_ = nullptr;
    }
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;
    Chunk& operator=(Chunk&&) = delete;
    char* get() const { return data_; }

   private:
    char* data_;
    std::size_t size_;
  };

  std::vector<Chunk> chunks_;
  char* next_ = nullptr;
  std::size_t left_ = 0;
  std::size_t chunk_size_ = kFirstChunk;
  std::size_t reserved_ = 0;
};

// Record ids: numbers below 2^28, as UniqueNumber gives them. One
// UniqueNumber (a fresh GUID) seeds a dataset's sequence; each further id is a
// cheap bijective mix of seed + counter, because a GUID per record would
// dominate loading a million records. Nothing relies on ids being unique.
class RecordIdSource {
 public:
  std::uint32_t Next();

 private:
  std::uint32_t seed_ = 0;
  std::uint32_t counter_ = 0;
  bool seeded_ = false;
};

// A field's place in the record layout.
struct FieldSlot {
  StorageKind kind;
  std::uint32_t max_length;  // kText and kBytes: at most this many bytes
};

// A value brought to its stored form: texts end at the first NUL and are cut
// to the slot's length; kNone holds nothing. Numbers pass unchanged.
inline std::string_view NormalizeValue(const FieldSlot& slot, std::string_view value) {
  switch (slot.kind) {
    case StorageKind::kText: {
      if (value.empty()) return value;
      if (const void* nul = std::memchr(value.data(), 0, value.size())) {
        value =
            value.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - value.data()));
      }
      return value.substr(0, slot.max_length);
    }
    case StorageKind::kBytes:
      return value.substr(0, slot.max_length);
    case StorageKind::kNone:
      return {};
    default:
      return value;
  }
}

// A stored number (field_types.h) of type T; 0 for a null (empty) value.
template <class T>
T LoadStored(std::string_view stored) {
  T value{};
  if (stored.size() == sizeof value) std::memcpy(&value, stored.data(), sizeof value);
  return value;
}

// Writes a block for normalized values into `memory` (RecordBlockSize bytes).
TRecordData* BuildRecord(void* memory, std::span<const std::string_view> values,
                         std::uint32_t record_id, std::uint8_t status);

}  // namespace av
