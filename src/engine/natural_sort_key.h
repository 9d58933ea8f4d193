// NaturalSortKey: a text prepared for sorting under NaturalCompare. The key
// keeps the text's first 16 bytes beside the pointer, so that most
// comparisons of a sort are decided without touching the text itself (a
// cache miss per comparison is what makes sorting a million records slow).
//
// CompareNaturalKeys gives exactly the sign of NaturalCompare; it only takes
// shortcuts where the outcome follows from the rules of NaturalCompare and
// AnsiCompareText:
//  - two texts shorter than 10 bytes lie wholly in their heads and are
//    compared by NaturalCompare there;
//  - otherwise digit runs compare as text, and at the first byte p where the
//    upper-cased texts differ (within the heads and both texts), the chunk
//    pair containing p decides: two non-digits of different primary weight
//    by that weight, two digits by their order, a digit against a non-digit
//    by the chunk that ends first (or, at p = 0, by the weights);
//  - everything else (equal weights at p, a text that is a prefix of the
//    other within the heads, ...) falls back to NaturalCompare itself.
// The tests check the keys against NaturalCompare on many random texts.
//
// Pure; callable from any thread. The text must outlive the key.
#pragma once

#include <cstdint>
#include <string_view>

namespace av {

struct NaturalSortKey {
  unsigned char head[16];  // the first 16 bytes, zero beyond the text
  const char* data;
  std::uint32_t size;

  std::string_view Text() const { return {data, size}; }
};

NaturalSortKey MakeNaturalSortKey(std::string_view text);

// -1, 0 or 1: the sign of NaturalCompare(a.Text(), b.Text()).
int CompareNaturalKeys(const NaturalSortKey& a, const NaturalSortKey& b);

// Byte-for-byte equality of the two texts.
bool SameBytes(const NaturalSortKey& a, const NaturalSortKey& b);

}  // namespace av
