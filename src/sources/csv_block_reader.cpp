#include "sources/csv_block_reader.h"

#include <algorithm>
#include <cstring>

namespace av {
namespace {

// The position after the last CR or LF in [begin, end), or nullptr.
const char* AfterLastBreak(const char* begin, const char* end) {
  for (const char* p = end; p != begin; --p) {
    if (p[-1] == '\n' || p[-1] == '\r') return p;
  }
  return nullptr;
}

}  // namespace

CsvBlockReader::CsvBlockReader(platform::SequentialFile& file, std::size_t block_size)
    : file_(file), block_size_(std::max<std::size_t>(block_size, 16)) {}

void CsvBlockReader::Fill(ByteBuffer& block, std::size_t target) {
  while (!end_ && block.size() < target) {
    const std::size_t before = block.size();
    const std::size_t room = target - before;
    char* at = block.Extend(room);
    const std::size_t n = file_.Read(at, room);
    block.Shrink(before + n);
    if (n == 0) {
      end_ = true;
    } else if (const void* nul = std::memchr(at, '\0', n)) {
      block.Shrink(before + static_cast<std::size_t>(static_cast<const char*>(nul) - at));
      end_ = true;
    }
  }
}

bool CsvBlockReader::Next(ByteBuffer& block) {
  block.clear();
  block.Append(carry_);
  carry_.clear();
  std::size_t target = block_size_;
  std::size_t searched = 0;  // bytes of block known to hold no break
  for (;;) {
    Fill(block, target);
    if (end_) return !block.empty();
    const char* begin = block.data();
    const char* cut = AfterLastBreak(begin + searched, begin + block.size());
    if (cut != nullptr) {
      carry_.assign(cut, begin + block.size());
      block.Shrink(static_cast<std::size_t>(cut - begin));
      return true;
    }
    // One line fills the whole block: read on until it ends.
    searched = block.size();
    target = block.size() * 2;
  }
}

}  // namespace av
