// TStringHash: the name index of a message's value store. 50 buckets chosen
// by the ELF hash of a name's 8-bit form; each bucket a chain of
// name/position pairs. Names are kept and compared as UTF-16 code units
// (exact, case-sensitive), so two names that narrow to the same 8-bit text
// share a bucket but never match each other.
//
// Belongs to one message; one thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace av {

class TStringHash {
 public:
  static constexpr std::size_t kBuckets = 50;

  // The classic ELF hash over the bytes of text.
  static std::uint32_t ElfHash(std::string_view text);

  // Records name at position; a name already recorded keeps its first
  // position.
  void Add(std::u16string_view name, std::int64_t position);
  // The recorded position, or -1.
  std::int64_t ValueOf(std::u16string_view name) const;
  void Clear();

 private:
  struct Entry {
    std::u16string name;
    std::int64_t position;
  };
  static std::size_t BucketOf(std::u16string_view name);

  std::array<std::vector<Entry>, kBuckets> buckets_;
};

}  // namespace av
