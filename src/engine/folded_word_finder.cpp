/*
 * Finds a folded word in a large byte range. The constructor ranks the word's ASCII bytes by a
 * sampled byte count and keeps the two rarest as probes. Find runs an AVX2 or SSE2 loop that tests
 * both probe bytes at 64 candidate positions per step and calls Matches only where both agree. A
 * plain loop then covers the remaining positions. A word with no ASCII byte falls back to the
 * Horspool search in FindScalar. The loop choice is one process-wide atomic setting read on each
 * Find.
 */
#include "engine/folded_word_finder.h"

#include <algorithm>
#include <atomic>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define AV_FINDER_AVX2 1
#endif

namespace av {
namespace {

// Up to three slices are counted, so at most 192 KiB of the data feed the histogram, whatever its
// size.
constexpr std::size_t kSampleSlice = 64 * 1024;

bool IsUpperAsciiLetter(unsigned char c) {
  return c >= 'A' && c <= 'Z';
}

// Find reads this with a relaxed load, so a change through UseVectorUnit takes effect only for
// later searches.
std::atomic<FoldedWordFinder::VectorUnit> g_unit{FoldedWordFinder::VectorUnit::kBest};

#if defined(AV_FINDER_AVX2)
// The AVX2 loop where the processor has it, SSE2 (part of every x86-64)
// otherwise.
bool HasAvx2() {
  // A function-local static, so the processor is queried once; the language makes its
  // initialization thread-safe.
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

}  // namespace

ByteHistogram ByteHistogram::Sample(std::string_view data) {
  ByteHistogram h;
  auto count = [&](std::size_t from) {
    const std::size_t to = std::min(data.size(), from + kSampleSlice);
    for (std::size_t i = from; i < to; ++i) ++h.counts[static_cast<unsigned char>(data[i])];
    h.total += to - from;
  };
  // With 100 KiB of data, the slices at 0 (64 KiB) and 64 KiB (36 KiB) are counted, total 100 KiB,
  // and no third slice is taken.
  if (data.size() <= 3 * kSampleSlice) {
    count(0);
    if (data.size() > kSampleSlice) count(kSampleSlice);
    if (data.size() > 2 * kSampleSlice) count(2 * kSampleSlice);
  } else {
    count(0);
    count(data.size() / 2);
    count(data.size() - kSampleSlice);
  }
  return h;
}

void FoldedWordFinder::UseVectorUnit(VectorUnit unit) {
  g_unit.store(unit);
}

FoldedWordFinder::FoldedWordFinder(std::string_view raw_word, const ByteHistogram& histogram)
    : rec_(MakeUtf8WordRec(raw_word)) {
  // Only ASCII bytes are probed: a folded ASCII byte comes from exactly that
  // byte, or from its two cases for a letter, while a folded byte above 127
  // can come from several bytes, depending on the byte before.
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t best = kNone;
  std::size_t second = kNone;
  std::uint64_t best_count = 0;
  std::uint64_t second_count = 0;
  // Keeps the two lowest counts in one pass. A new best pushes the old best to second, and on
  // equal counts the earlier position wins.
  for (std::size_t i = 0; i < rec_.folded.size(); ++i) {
    const auto c = static_cast<unsigned char>(rec_.folded[i]);
    if (c >= 0x80) continue;
    std::uint64_t n = histogram.counts[c];
    // Folded letters are upper case, but the data holds either case, so a letter's count is the
    // sum of both cases.
    if (IsUpperAsciiLetter(c)) n += histogram.counts[c | 0x20];
    if (best == kNone || n < best_count) {
      second = best;
      second_count = best_count;
      best = i;
      best_count = n;
    } else if (second == kNone || n < second_count) {
      second = i;
      second_count = n;
    }
  }
  // With no ASCII byte, probes_ stays false and Find takes FindScalar.
  if (best == kNone) return;
  // A word with one ASCII byte probes that byte twice, and its rate below gets a single factor.
  if (second == kNone) {
    second = best;
    second_count = best_count;
  }
  auto make = [&](std::size_t offset) {
    Probe probe;
    probe.offset = offset;
    const auto c = static_cast<unsigned char>(rec_.folded[offset]);
    // For the letter 'Q', mask 0x20 turns both 'q' and 'Q' in the data into 0x71, which is the
    // value stored. Other bytes have mask 0 and must match exactly.
    probe.mask = IsUpperAsciiLetter(c) ? 0x20 : 0;
    probe.value = static_cast<unsigned char>(c | probe.mask);
    return probe;
  };
  first_ = make(best);
  second_ = make(second);
  probes_ = true;
  // Adding one keeps a byte missing from the sample from giving a zero rate. For example, with a
  // total of 196608 and counts 99 and 1, the rate is (100/196609) * (2/196609).
  const double total = static_cast<double>(histogram.total) + 1.0;
  probe_rate_ = (static_cast<double>(best_count) + 1.0) / total;
  if (second != best) probe_rate_ *= (static_cast<double>(second_count) + 1.0) / total;
}

// Compares the folded data byte at each word position, so a probe hit is confirmed only when the
// whole word matches.
bool FoldedWordFinder::Matches(const unsigned char* data, std::size_t size, std::size_t p) const {
  const auto& upper = NoCaseUpperTable();
  const std::size_t n = rec_.folded.size();
  for (std::size_t j = 0; j < n; ++j) {
    if (FoldUtf8ByteAt(upper, data, size, p + j) != static_cast<unsigned char>(rec_.folded[j])) {
      return false;
    }
  }
  return true;
}

std::size_t FoldedWordFinder::FindScalar(const unsigned char* data, std::size_t size,
                                         std::size_t from, std::size_t to) const {
  // Horspool over the folded bytes, as FindNoCaseUtf8, bounded by `to`.
  const std::size_t n = rec_.folded.size();
  const auto* w = reinterpret_cast<const unsigned char*>(rec_.folded.data());
  const auto& upper = NoCaseUpperTable();
  // Callers pass `to` no greater than size - n + 1, so pos + n - 1 is always inside the data. The
  // shift is taken from the folded last byte of the window.
  for (std::size_t pos = from; pos < to;) {
    const unsigned char last = FoldUtf8ByteAt(upper, data, size, pos + n - 1);
    if (last == w[n - 1] && Matches(data, size, pos)) return pos;
    pos += rec_.shift[last];
  }
  return std::string_view::npos;
}

// The vector loops: from p on, 64 candidate positions at a time while a
// whole block lies inside the data (p < simd_end); the first match, npos
// when the limit is reached, else the position where the blocks end.
#if defined(__SSE2__)
std::size_t FoldedWordFinder::ScanSse2(const unsigned char* data, std::size_t size, std::size_t p,
                                       std::size_t limit, std::size_t simd_end) const {
  // These pointers are offset so that a[q] is the byte at probe offset within candidate q.
  const unsigned char* a = data + first_.offset;
  const unsigned char* b = data + second_.offset;
  const __m128i mask_a = _mm_set1_epi8(static_cast<char>(first_.mask));
  const __m128i value_a = _mm_set1_epi8(static_cast<char>(first_.value));
  const __m128i mask_b = _mm_set1_epi8(static_cast<char>(second_.mask));
  const __m128i value_b = _mm_set1_epi8(static_cast<char>(second_.value));
  auto block = [&](std::size_t q) {
    const __m128i x =
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + q)), mask_a);
    const __m128i y =
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + q)), mask_b);
    return _mm_and_si128(_mm_cmpeq_epi8(x, value_a), _mm_cmpeq_epi8(y, value_b));
  };
  // p + 64 <= simd_end keeps every load inside the data. The highest byte read is p + 63 + max
  // offset, which is below size.
  for (; p + 64 <= simd_end && p < limit; p += 64) {
    const __m128i m0 = block(p);
    const __m128i m1 = block(p + 16);
    const __m128i m2 = block(p + 32);
    const __m128i m3 = block(p + 48);
    // One test of all four blocks skips the common case of no position where both probes match.
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(m0, m1), _mm_or_si128(m2, m3))) == 0) {
      continue;
    }
    // Bit i stands for candidate p + i. ctz takes the lowest bits first, so hits are tried in
    // ascending order.
    std::uint64_t bits =
        static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(m0))) |
        static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(m1))) << 16 |
        static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(m2))) << 32 |
        static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(m3))) << 48;
    for (; bits != 0; bits &= bits - 1) {
      const std::size_t candidate = p + static_cast<std::size_t>(__builtin_ctzll(bits));
      // Candidates rise, so the first one at or past limit means no match lies below limit.
      if (candidate >= limit) return std::string_view::npos;
      if (Matches(data, size, candidate)) return candidate;
    }
  }
  // This may be at or past limit, and then the tail loop in Find does nothing.
  return p;
}
#endif

#if defined(AV_FINDER_AVX2)
namespace {

// 32 positions: where both probe bytes match.
__attribute__((target("avx2"))) inline __m256i Avx2Block(const unsigned char* a,
                                                         const unsigned char* b, __m256i mask_a,
                                                         __m256i value_a, __m256i mask_b,
                                                         __m256i value_b) {
  const __m256i x =
      _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a)), mask_a);
  const __m256i y =
      _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(b)), mask_b);
  return _mm256_and_si256(_mm256_cmpeq_epi8(x, value_a), _mm256_cmpeq_epi8(y, value_b));
}

}  // namespace

__attribute__((target("avx2"))) std::size_t FoldedWordFinder::ScanAvx2(const unsigned char* data,
                                                                       std::size_t size,
                                                                       std::size_t p,
                                                                       std::size_t limit,
                                                                       std::size_t simd_end) const {
  const unsigned char* a = data + first_.offset;
  const unsigned char* b = data + second_.offset;
  const __m256i mask_a = _mm256_set1_epi8(static_cast<char>(first_.mask));
  const __m256i value_a = _mm256_set1_epi8(static_cast<char>(first_.value));
  const __m256i mask_b = _mm256_set1_epi8(static_cast<char>(second_.mask));
  const __m256i value_b = _mm256_set1_epi8(static_cast<char>(second_.value));
  for (; p + 64 <= simd_end && p < limit; p += 64) {
    const __m256i m0 = Avx2Block(a + p, b + p, mask_a, value_a, mask_b, value_b);
    const __m256i m1 = Avx2Block(a + p + 32, b + p + 32, mask_a, value_a, mask_b, value_b);
    const __m256i any = _mm256_or_si256(m0, m1);
    // testz is true when no lane of either half has a hit.
    if (_mm256_testz_si256(any, any)) continue;
    std::uint64_t bits =
        static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(m0))) |
        static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(m1))) << 32;
    for (; bits != 0; bits &= bits - 1) {
      const std::size_t candidate = p + static_cast<std::size_t>(__builtin_ctzll(bits));
      if (candidate >= limit) return std::string_view::npos;
      if (Matches(data, size, candidate)) return candidate;
    }
  }
  return p;
}
#endif

std::size_t FoldedWordFinder::Find(std::string_view data_view, std::size_t from,
                                   std::size_t to) const {
  const auto* data = reinterpret_cast<const unsigned char*>(data_view.data());
  const std::size_t size = data_view.size();
  const std::size_t n = rec_.folded.size();
  if (n > size) return std::string_view::npos;
  // The last start at which the whole word fits. With size 100 and n = 4, limit is 97, so
  // candidates run 0 to 96.
  const std::size_t limit = std::min(to, size - n + 1);  // candidates p < limit
  if (from >= limit) return std::string_view::npos;
  if (!probes_) return FindScalar(data, size, from, limit);

  std::size_t p = from;
  // Probe bytes are read up to the larger offset. With offsets 1 and 3, reach is 4, and for size
  // 100 simd_end is 97.
  const std::size_t reach = std::max(first_.offset, second_.offset) + 1;
  const VectorUnit unit = g_unit.load(std::memory_order_relaxed);
  // Data shorter than reach, or a kPlain setting, leaves every position to the tail loop.
  if (size >= reach && unit != VectorUnit::kPlain) {
    const std::size_t simd_end = size - reach + 1;  // a byte at p < simd_end is inside
#if defined(AV_FINDER_AVX2)
    if (unit == VectorUnit::kBest && HasAvx2()) {
      p = ScanAvx2(data, size, p, limit, simd_end);
    } else {
      p = ScanSse2(data, size, p, limit, simd_end);
    }
#elif defined(__SSE2__)
    p = ScanSse2(data, size, p, limit, simd_end);
#endif
    // npos here means the vector loop reached limit without a match; otherwise p is where the tail
    // must resume.
    if (p == std::string_view::npos) return p;
  }
  // The tail tests the remaining positions with the same probes before the full comparison, one
  // position at a time.
  const unsigned char* a = data + first_.offset;
  const unsigned char* b = data + second_.offset;
  for (; p < limit; ++p) {
    if ((a[p] | first_.mask) == first_.value && (b[p] | second_.mask) == second_.value &&
        Matches(data, size, p)) {
      return p;
    }
  }
  return std::string_view::npos;
}

}  // namespace av
