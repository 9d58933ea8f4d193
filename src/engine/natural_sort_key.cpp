#include "engine/natural_sort_key.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <numeric>

#include "common/code_page.h"
#include "common/natural_compare.h"

namespace av {
namespace {

// Texts shorter than this compare their digit runs as numbers.
constexpr std::uint32_t kNumberTextLimit = 10;

int Sign(int v) {
  return (v > 0) - (v < 0);
}

bool IsDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}

// The rank of each byte's primary weight under AnsiCompareText. It is read
// off AnsiCompareText itself, so it cannot drift from it: for two bytes x
// and y, compare "x Z" with "y blank" and "x blank" with "y Z". When x and y
// weigh the same, the second byte decides both (+1, then -1); otherwise the
// first byte decides both the same way.
struct Ranks {
  std::array<unsigned char, 256> rank;

  Ranks() {
    auto primary = [](int x, int y) {
      const char a1[2] = {static_cast<char>(x), 'Z'};
      const char b1[2] = {static_cast<char>(y), ' '};
      const char a2[2] = {static_cast<char>(x), ' '};
      const char b2[2] = {static_cast<char>(y), 'Z'};
      const int c1 = Sign(AnsiCompareText({a1, 2}, {b1, 2}));
      const int c2 = Sign(AnsiCompareText({a2, 2}, {b2, 2}));
      return c1 == c2 ? c1 : 0;
    };
    std::array<int, 256> bytes;
    std::iota(bytes.begin(), bytes.end(), 0);
    std::stable_sort(bytes.begin(), bytes.end(),
                     [&](int x, int y) { return primary(x, y) < 0; });
    int next = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (i > 0 && primary(bytes[i - 1], bytes[i]) != 0) ++next;
      rank[static_cast<std::size_t>(bytes[i])] = static_cast<unsigned char>(next);
    }
  }
};

const Ranks& GetRanks() {
  static const Ranks ranks;
  return ranks;
}

std::uint64_t BigEndian(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v;
}

// The first index where the heads differ as bytes; 16 when they do not.
unsigned FirstByteDifference(const NaturalSortKey& a, const NaturalSortKey& b) {
  const std::uint64_t x0 = BigEndian(a.head) ^ BigEndian(b.head);
  if (x0 != 0) return static_cast<unsigned>(std::countl_zero(x0)) / 8;
  const std::uint64_t x1 = BigEndian(a.head + 8) ^ BigEndian(b.head + 8);
  if (x1 != 0) return 8 + static_cast<unsigned>(std::countl_zero(x1)) / 8;
  return 16;
}

int FullCompare(const NaturalSortKey& a, const NaturalSortKey& b) {
  return Sign(NaturalCompare(a.Text(), b.Text()));
}

}  // namespace

NaturalSortKey MakeNaturalSortKey(std::string_view text) {
  GetRanks();  // built before the first comparison, not inside a sort loop
  NaturalSortKey key;
  std::memset(key.head, 0, sizeof key.head);
  std::memcpy(key.head, text.data(), std::min(text.size(), sizeof key.head));
  key.data = text.data();
  key.size = static_cast<std::uint32_t>(text.size());
  return key;
}

int CompareNaturalKeys(const NaturalSortKey& a, const NaturalSortKey& b) {
  if (a.size < kNumberTextLimit && b.size < kNumberTextLimit) {
    return Sign(NaturalCompare({reinterpret_cast<const char*>(a.head), a.size},
                               {reinterpret_cast<const char*>(b.head), b.size}));
  }
  // From here on at least one text is long, so digit runs compare as text.
  const unsigned n = std::min({a.size, b.size, 16u});
  const std::array<unsigned char, 256>& upper = AnsiUpperTable();
  unsigned p = FirstByteDifference(a, b);
  while (p < n && upper[a.head[p]] == upper[b.head[p]]) ++p;  // case-only differences
  if (p >= n) return FullCompare(a, b);
  const unsigned char ca = a.head[p];
  const unsigned char cb = b.head[p];
  const bool da = IsDigit(ca);
  const bool db = IsDigit(cb);
  const std::array<unsigned char, 256>& rank = GetRanks().rank;
  if (da == db || p == 0) {
    // The same chunk pair holds p in both texts (or both start a chunk at
    // 0): the first differing primary weight decides.
    if (rank[ca] != rank[cb]) return rank[ca] < rank[cb] ? -1 : 1;
    return FullCompare(a, b);
  }
  // A digit against a non-digit after an equal byte: the chunk that ends at
  // p is a proper prefix of the other and comes first. After a non-digit the
  // digit side's chunk ends; after a digit the non-digit side's run ends.
  const bool digit_before = IsDigit(a.head[p - 1]);
  const int digit_side = digit_before ? 1 : -1;
  return da ? digit_side : -digit_side;
}

bool SameBytes(const NaturalSortKey& a, const NaturalSortKey& b) {
  if (a.size != b.size) return false;
  if (a.size <= sizeof a.head) return std::memcmp(a.head, b.head, sizeof a.head) == 0;
  return std::memcmp(a.head, b.head, sizeof a.head) == 0 &&
         std::memcmp(a.data + 16, b.data + 16, a.size - 16) == 0;
}

}  // namespace av
