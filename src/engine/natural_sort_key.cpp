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
    std::stable_sort(bytes.begin(), bytes.end(), [&](int x, int y) { return primary(x, y) < 0; });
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

// Eight bytes as a big-endian number, so that the first differing byte is
// the most significant one: one load and a byte swap.
std::uint64_t BigEndian(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  if constexpr (std::endian::native == std::endian::little) {
#if defined(__GNUC__) || defined(__clang__)
    v = __builtin_bswap64(v);
#else
    v = (v << 32) | (v >> 32);
    v = ((v & 0x0000FFFF0000FFFFull) << 16) | ((v >> 16) & 0x0000FFFF0000FFFFull);
    v = ((v & 0x00FF00FF00FF00FFull) << 8) | ((v >> 8) & 0x00FF00FF00FF00FFull);
#endif
  }
  return v;
}

constexpr std::size_t kHead = NaturalSortKey::kHeadSize;

// The first index where the heads differ as bytes; kHead when they do not.
std::size_t FirstByteDifference(const NaturalSortKey& a, const NaturalSortKey& b) {
  for (std::size_t i = 0; i < kHead; i += 8) {
    const std::uint64_t x = BigEndian(a.head + i) ^ BigEndian(b.head + i);
    if (x != 0) return i + static_cast<std::size_t>(std::countl_zero(x)) / 8;
  }
  return kHead;
}

// From p on, the first index below m where the texts differ ignoring case;
// m when there is none. Eight bytes a step while they are equal as bytes.
std::size_t FirstUpperDifference(const unsigned char* a, const unsigned char* b, std::size_t p,
                                 std::size_t m, const std::array<unsigned char, 256>& upper) {
  while (p < m) {
    if (m - p >= 8) {
      std::uint64_t wa;
      std::uint64_t wb;
      std::memcpy(&wa, a + p, 8);
      std::memcpy(&wb, b + p, 8);
      if (wa == wb) {
        p += 8;
        continue;
      }
      if constexpr (std::endian::native == std::endian::little) {
        p += static_cast<std::size_t>(std::countr_zero(wa ^ wb)) / 8;
      }
    }
    if (upper[a[p]] != upper[b[p]]) return p;
    ++p;
  }
  return m;
}

std::string_view HeadText(const NaturalSortKey& key) {
  return {reinterpret_cast<const char*>(key.head), key.size};
}

// NaturalCompare itself, from the heads when both texts fit in them.
int FullCompare(const NaturalSortKey& a, const NaturalSortKey& b) {
  if (a.size <= kHead && b.size <= kHead) return Sign(NaturalCompare(HeadText(a), HeadText(b)));
  return Sign(NaturalCompare(a.Text(), b.Text()));
}

unsigned char ByteAt(const NaturalSortKey& key, std::size_t i) {
  return i < kHead ? key.head[i] : static_cast<unsigned char>(key.data[i]);
}

// Two texts equal ignoring case up to the end of the shorter one. Equal
// lengths: the same text ignoring case. Otherwise, comparing digit runs as
// text, the shorter text's last chunk either ends where the longer text's
// chunk goes on (a proper prefix, which comes first) or ends with it, and
// then the shorter text has no chunk left: 0.
int PrefixCompare(const NaturalSortKey& a, const NaturalSortKey& b, bool numbers) {
  if (a.size == b.size) return 0;
  if (numbers) return FullCompare(a, b);
  const bool a_shorter = a.size < b.size;
  const NaturalSortKey& longer = a_shorter ? b : a;
  const std::size_t m = a_shorter ? a.size : b.size;
  if (m == 0) return 0;
  if (IsDigit(ByteAt(longer, m)) != IsDigit(ByteAt(longer, m - 1))) return 0;
  return a_shorter ? -1 : 1;
}

// The digit runs of two short texts that hold position p, compared by
// value (leading zeros do not count); when the values are equal the texts
// are compared in full.
int NumberRuns(const NaturalSortKey& a, const NaturalSortKey& b, unsigned p) {
  unsigned start = p;
  while (start > 0 && IsDigit(a.head[start - 1])) --start;
  auto run = [start](const NaturalSortKey& key) {
    unsigned begin = start;
    unsigned end = start;
    while (end < key.size && IsDigit(key.head[end])) ++end;
    while (begin < end && key.head[begin] == '0') ++begin;
    return std::string_view(reinterpret_cast<const char*>(key.head) + begin, end - begin);
  };
  const std::string_view ra = run(a);
  const std::string_view rb = run(b);
  if (ra.size() != rb.size()) return ra.size() < rb.size() ? -1 : 1;
  const int c = ra.compare(rb);
  return c != 0 ? Sign(c) : FullCompare(a, b);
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
  // Texts shorter than 10 bytes compare digit runs by value; they lie wholly
  // in their heads.
  const bool numbers = a.size < kNumberTextLimit && b.size < kNumberTextLimit;
  const std::array<unsigned char, 256>& upper = AnsiUpperTable();
  const unsigned char* ta = a.head;
  const unsigned char* tb = b.head;
  std::size_t p = FirstByteDifference(a, b);
  const std::size_t n = std::min<std::size_t>({a.size, b.size, kHead});
  while (p < n && upper[ta[p]] == upper[tb[p]]) ++p;  // case-only differences
  if (p >= n) {
    // Equal ignoring case as far as both heads go; when both texts go on,
    // the search goes on in the texts.
    const std::size_t m = std::min<std::size_t>(a.size, b.size);
    if (m > kHead) {
      ta = reinterpret_cast<const unsigned char*>(a.data);
      tb = reinterpret_cast<const unsigned char*>(b.data);
      p = FirstUpperDifference(ta, tb, p, m, upper);
    }
    if (p >= m) return PrefixCompare(a, b, numbers);
  }
  // Before p the texts are equal ignoring case, so their chunks line up and
  // compare equal; the chunk pair that holds p decides.
  const unsigned char ca = ta[p];
  const unsigned char cb = tb[p];
  const bool da = IsDigit(ca);
  const bool db = IsDigit(cb);
  const std::array<unsigned char, 256>& rank = GetRanks().rank;
  if (da && db && numbers) return NumberRuns(a, b, static_cast<unsigned>(p));
  if (da == db || p == 0) {
    // Text chunks (or the first chunks, one of digits): the first differing
    // primary weight decides.
    if (rank[ca] != rank[cb]) return rank[ca] < rank[cb] ? -1 : 1;
    return FullCompare(a, b);
  }
  // A digit against a non-digit after an equal byte. After a non-digit, the
  // digit side's text chunk ends at p, a proper prefix of the other, and
  // comes first. After a digit, both are in digit runs and the non-digit
  // side's run ends at p: as text the shorter run comes first; as numbers
  // their values decide.
  if (!IsDigit(ta[p - 1])) return da ? -1 : 1;
  if (numbers) return NumberRuns(a, b, static_cast<unsigned>(p));
  return da ? 1 : -1;
}

bool SameBytes(const NaturalSortKey& a, const NaturalSortKey& b) {
  if (a.size != b.size || FirstByteDifference(a, b) != kHead) return false;
  return a.size <= kHead || std::memcmp(a.data + kHead, b.data + kHead, a.size - kHead) == 0;
}

}  // namespace av
