#include "engine/folded_word_finder.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace av {
namespace {

constexpr std::size_t kSampleSlice = 64 * 1024;

bool IsUpperAsciiLetter(unsigned char c) {
  return c >= 'A' && c <= 'Z';
}

}  // namespace

ByteHistogram ByteHistogram::Sample(std::string_view data) {
  ByteHistogram h;
  auto count = [&](std::size_t from) {
    const std::size_t to = std::min(data.size(), from + kSampleSlice);
    for (std::size_t i = from; i < to; ++i) ++h.counts[static_cast<unsigned char>(data[i])];
    h.total += to - from;
  };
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
  for (std::size_t i = 0; i < rec_.folded.size(); ++i) {
    const auto c = static_cast<unsigned char>(rec_.folded[i]);
    if (c >= 0x80) continue;
    std::uint64_t n = histogram.counts[c];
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
  if (best == kNone) return;
  if (second == kNone) {
    second = best;
    second_count = best_count;
  }
  auto make = [&](std::size_t offset) {
    Probe probe;
    probe.offset = offset;
    const auto c = static_cast<unsigned char>(rec_.folded[offset]);
    probe.mask = IsUpperAsciiLetter(c) ? 0x20 : 0;
    probe.value = static_cast<unsigned char>(c | probe.mask);
    return probe;
  };
  first_ = make(best);
  second_ = make(second);
  probes_ = true;
  const double total = static_cast<double>(histogram.total) + 1.0;
  probe_rate_ = (static_cast<double>(best_count) + 1.0) / total;
  if (second != best) probe_rate_ *= (static_cast<double>(second_count) + 1.0) / total;
}

bool FoldedWordFinder::Matches(const unsigned char* data, std::size_t size, std::size_t p) const {
  const std::size_t n = rec_.folded.size();
  for (std::size_t j = 0; j < n; ++j) {
    if (FoldUtf8ByteAt(data, size, p + j) != static_cast<unsigned char>(rec_.folded[j])) {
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
  for (std::size_t pos = from; pos < to;) {
    const unsigned char last = FoldUtf8ByteAt(data, size, pos + n - 1);
    if (last == w[n - 1] && Matches(data, size, pos)) return pos;
    pos += rec_.shift[last];
  }
  return std::string_view::npos;
}

std::size_t FoldedWordFinder::Find(std::string_view data_view, std::size_t from,
                                   std::size_t to) const {
  const auto* data = reinterpret_cast<const unsigned char*>(data_view.data());
  const std::size_t size = data_view.size();
  const std::size_t n = rec_.folded.size();
  if (n > size) return std::string_view::npos;
  const std::size_t limit = std::min(to, size - n + 1);  // candidates p < limit
  if (from >= limit) return std::string_view::npos;
  if (!probes_) return FindScalar(data, size, from, limit);

  const unsigned char* a = data + first_.offset;
  const unsigned char* b = data + second_.offset;
  std::size_t p = from;
#if defined(__SSE2__)
  const std::size_t reach = std::max(first_.offset, second_.offset) + 16;
  if (size >= reach) {
    const std::size_t simd_end = size - reach + 1;  // a block at p < simd_end is inside data
    const __m128i mask_a = _mm_set1_epi8(static_cast<char>(first_.mask));
    const __m128i value_a = _mm_set1_epi8(static_cast<char>(first_.value));
    const __m128i mask_b = _mm_set1_epi8(static_cast<char>(second_.mask));
    const __m128i value_b = _mm_set1_epi8(static_cast<char>(second_.value));
    auto block = [&](std::size_t q) {
      const __m128i x = _mm_or_si128(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + q)), mask_a);
      const __m128i y = _mm_or_si128(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + q)), mask_b);
      return static_cast<std::uint32_t>(_mm_movemask_epi8(
          _mm_and_si128(_mm_cmpeq_epi8(x, value_a), _mm_cmpeq_epi8(y, value_b))));
    };
    const std::size_t end = std::min(limit, simd_end);
    while (p < end) {
      std::uint64_t bits;
      std::size_t width;
      if (p + 48 < simd_end) {
        bits = std::uint64_t{block(p)} | std::uint64_t{block(p + 16)} << 16 |
               std::uint64_t{block(p + 32)} << 32 | std::uint64_t{block(p + 48)} << 48;
        width = 64;
      } else {
        bits = block(p);
        width = 16;
      }
      while (bits != 0) {
        const std::size_t candidate = p + static_cast<std::size_t>(__builtin_ctzll(bits));
        if (candidate >= limit) return std::string_view::npos;
        if (Matches(data, size, candidate)) return candidate;
        bits &= bits - 1;
      }
      p += width;
    }
  }
#endif
  for (; p < limit; ++p) {
    if ((a[p] | first_.mask) == first_.value && (b[p] | second_.mask) == second_.value &&
        Matches(data, size, p)) {
      return p;
    }
  }
  return std::string_view::npos;
}

}  // namespace av
