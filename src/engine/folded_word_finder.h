// FoldedWordFinder: finds a word in a large byte range (a whole mapped record
// file) under the byte pass's case rule (FoldUtf8ByteAt) several times faster
// than a Horspool search. It looks for two of the word's bytes at their
// distance, 64 positions at a time with SSE2, or AVX2 where the processor
// has it (a plain loop on other machines), and
// compares the whole word only where both are present. The two bytes are
// the word's rarest ASCII bytes by a byte count of the data, so that few
// places need the full comparison.
//
// Immutable after construction; Find may be called from several threads at
// once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/no_case_search.h"

namespace av {

// How often each byte value occurs in a sample of the data.
struct ByteHistogram {
  std::array<std::uint64_t, 256> counts{};
  std::uint64_t total = 0;

  // Counts up to three slices of 64 KiB: the start, the middle and the end.
  static ByteHistogram Sample(std::string_view data);
};

class FoldedWordFinder {
 public:
  enum class VectorUnit { kBest, kSse2, kPlain };
  // Which loop Find uses from now on, process-wide; kBest by default. For
  // tests and benchmarks, which compare the loops; not while searches run.
  static void UseVectorUnit(VectorUnit unit);

  // raw_word: the word as the file stores it (UTF-8); must not be empty.
  FoldedWordFinder(std::string_view raw_word, const ByteHistogram& histogram);

  // The first p in [from, to) at which the word occurs in data, folding with
  // the neighbours inside data (so the occurrence may end after `to`, not
  // after data's end); npos when there is none.
  std::size_t Find(std::string_view data, std::size_t from, std::size_t to) const;

  // The estimated share of positions where both probe bytes match; the
  // smaller, the faster Find runs. Used to pick the word to search first.
  double ProbeRate() const { return probe_rate_; }
  const TBMRec& Rec() const { return rec_; }

 private:
  // A probe: the data byte at offset `offset` of a candidate, OR `mask`,
  // equals `value` (mask 0x20 folds an ASCII letter's case).
  struct Probe {
    std::size_t offset = 0;
    unsigned char mask = 0;
    unsigned char value = 0;
  };

  bool Matches(const unsigned char* data, std::size_t size, std::size_t p) const;
  std::size_t FindScalar(const unsigned char* data, std::size_t size, std::size_t from,
                         std::size_t to) const;
  std::size_t ScanSse2(const unsigned char* data, std::size_t size, std::size_t p,
                       std::size_t limit, std::size_t simd_end) const;
  std::size_t ScanAvx2(const unsigned char* data, std::size_t size, std::size_t p,
                       std::size_t limit, std::size_t simd_end) const;

  TBMRec rec_;
  Probe first_;
  Probe second_;
  bool probes_ = false;  // the word has an ASCII byte to probe
  double probe_rate_ = 1.0;
};

}  // namespace av
