/*
 * Indexes names to positions through bucket chains. The bucket comes from the ELF hash of the
 * name's 8-bit form, and the chain is searched by exact UTF-16 comparison.
 */
#include "hostlink/string_hash.h"

#include "common/code_page.h"

namespace av {

std::uint32_t TStringHash::ElfHash(std::string_view text) {
  std::uint32_t hash = 0;
  for (unsigned char c : text) {
    hash = (hash << 4) + c;
    const std::uint32_t high = hash & 0xF0000000u;
    // Folds the top four bits back into bits 4 to 7 before clearing them, so the hash stays below
    // 2^28.
    if (high != 0) hash ^= high >> 24;
    hash &= ~high;
  }
  return hash;
}

std::size_t TStringHash::BucketOf(std::u16string_view name) {
  return ElfHash(Utf16ToAnsi(name)) % kBuckets;
}

void TStringHash::Add(std::u16string_view name, std::int64_t position) {
  std::vector<Entry>& chain = buckets_[BucketOf(name)];
  for (const Entry& entry : chain) {
    if (entry.name == name) return;
  }
  chain.push_back(Entry{std::u16string(name), position});
}

std::int64_t TStringHash::ValueOf(std::u16string_view name) const {
  for (const Entry& entry : buckets_[BucketOf(name)]) {
    if (entry.name == name) return entry.position;
  }
  return -1;
}

void TStringHash::Clear() {
  for (auto& chain : buckets_) chain.clear();
}

}  // namespace av
