// NaturalSortKey: a text prepared for sorting under NaturalCompare. The key
// keeps the text's first 32 bytes beside the pointer, so that most
// comparisons of a sort are decided without touching the text itself (a
// cache miss per comparison is what makes sorting a million records slow);
// a text that fits is compared wholly from the key.
//
// CompareNaturalKeys gives exactly the sign of NaturalCompare; it only takes
// shortcuts where the outcome follows from the rules of NaturalCompare and
// AnsiCompareText. Up to the first byte p where the upper-cased texts differ
// the texts are equal ignoring case, so their chunks line up and compare
// equal; the chunk pair holding p decides: two non-digits of different
// primary weight by that weight; two digits by their order (long texts) or
// by the values of their runs (texts under 10 bytes); a digit against a
// non-digit by the chunk that ends first, or by the run values. When one
// text ends first, its last chunk is either a proper prefix of the other's
// (and comes first) or not (0). Where that leaves the answer open (equal
// weights, equal run values), NaturalCompare itself decides, on the heads
// when both texts fit in them. Bytes beyond the heads are read from the
// texts only when the heads are equal ignoring case.
// The tests check the keys against NaturalCompare on many random texts.
//
// Pure; callable from any thread. The text must outlive the key.
#pragma once

#include <cstdint>
#include <string_view>

namespace av {

struct NaturalSortKey {
  static constexpr std::uint32_t kHeadSize = 32;
  unsigned char head[kHeadSize];  // the first bytes, zero beyond the text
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
