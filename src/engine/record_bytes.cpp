/*
 * Maps storage kinds to a loader's value class, finds likely record starts by a byte pattern, and
 * moves a TXReader so its buffer refills fall where reading on from its anchor would put them.
 */
#include "engine/record_bytes.h"

#include <algorithm>
#include <cstring>

#include "engine/tx_reader.h"

namespace av::record_bytes {

ValueClass ClassOf(StorageKind kind) {
  switch (kind) {
    case StorageKind::kInt32:
      return ValueClass::kInteger;
    case StorageKind::kBool:
      return ValueClass::kBoolean;
    case StorageKind::kFloat:
    case StorageKind::kInt64:
    case StorageKind::kCurrency:
    case StorageKind::kDateTime:
      return ValueClass::kFloat;
    default:
      return ValueClass::kString;
  }
}

std::size_t GuessRecordStart(std::string_view bytes, std::size_t from) {
  const char* base = bytes.data();
  const std::size_t size = bytes.size();
  // Starts at 1 at least because the pattern needs a zero byte before the List tag, so a record at
  // offset 0 is never returned.
  std::size_t pos = from == 0 ? 1 : from;
  while (pos + 3 <= size) {
    const void* hit = std::memchr(base + pos, 0x01, size - pos - 2);
    if (hit == nullptr) break;
    pos = static_cast<std::size_t>(static_cast<const char*>(hit) - base);
    if (base[pos - 1] == 0 && base[pos + 1] == 0x02 && base[pos + 2] == 0) return pos;
    ++pos;
  }
  return std::string_view::npos;
}

void RepositionReader(TXReader& reader, std::int64_t anchor, std::int64_t position,
                      std::size_t buffer_size) {
  const auto step = static_cast<std::int64_t>(buffer_size);
  // Rounds down to a whole number of buffer sizes past the anchor: anchor 100, buffer 4096,
  // position 9000 gives 8292, and the remaining 708 bytes are then read in pieces of up to 256.
  const std::int64_t block =
      position < anchor ? position : anchor + (position - anchor) / step * step;
  reader.SetPosition(block);
  char skip[256];
  for (std::int64_t left = position - block; left > 0;) {
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(left, sizeof skip));
    reader.ReadBytes(skip, n);
    left -= static_cast<std::int64_t>(n);
  }
}

}  // namespace av::record_bytes
