// The "natural" text order of the grid's sort and of the category list: case
// is ignored, and in short texts digit runs compare by their numeric value, so
// "a2" comes before "a10". Pure; callable from any thread.
#pragma once

#include <string_view>

namespace av {

// Negative, 0 or positive.
//
// Texts equal by AnsiCompareText give 0. Otherwise both texts are walked in
// parallel chunk by chunk, a chunk being a maximal run of the digits 0-9 or a
// maximal run of other characters. A digit chunk counts as a number only when
// the whole text it comes from is shorter than 10 characters; two numbers
// compare by value, any other pair of chunks by AnsiCompareText. The first
// pair that differs decides. When either text runs out of chunks first the
// result is 0, so "a1" and "a1b", "a01" and "a1", and an empty text and any
// other compare as 0 although they differ; callers that need a total order
// break such ties themselves.
//
// The result is antisymmetric (the sign flips when a and b swap), but it is
// not a strict weak ordering across texts of different lengths ("a9" < "a10",
// yet "a10xxxxxxxx" < "a9"), so the order a sort produces from it can depend
// on the sort algorithm and on the input order.
int NaturalCompare(std::string_view a, std::string_view b);

}  // namespace av
