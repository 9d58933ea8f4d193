// Finding where the records of a record file start and end, straight over
// its bytes, as the filter scanner's byte pass walks them (the group's
// integer and every value skipped, the null flags read as booleans).
//
// WalkRecords goes record by record. Going record by record waits on each
// length before it can read the next value, so WalkRecordsInterleaved cuts
// the range into pieces, guesses where each piece's first record starts
// (record_bytes::GuessRecordStart) and walks the pieces in lockstep; a piece
// counts only when the walk of the piece before it ends exactly at its
// guess, otherwise that piece is walked again record by record. Both give
// the same records, whatever the bytes.
//
// Pure functions over bytes; callable from any thread.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace av {

struct RecordSpan {
  std::size_t start;  // the record's List tag
  std::size_t end;    // its closing EndOfList tag
};

enum class WalkStop {
  kLimit,    // stop is the first record start at or after the limit
  kListEnd,  // stop holds the EndOfList tag of the record list
  kUnusual,  // the record at stop is not in the usual form, or stop is the end
};

// Appends to `out` the records from `start` (a record start) that start
// before `limit`, and sets `stop`.
WalkStop WalkRecords(std::string_view data, std::size_t start, std::size_t limit, int field_count,
                     std::vector<RecordSpan>& out, std::size_t& stop);

// Reused between calls to spare allocations.
struct WalkScratch {
  std::vector<std::vector<RecordSpan>> lanes;
};

// The same as WalkRecords.
WalkStop WalkRecordsInterleaved(std::string_view data, std::size_t start, std::size_t limit,
                                int field_count, std::vector<RecordSpan>& out, std::size_t& stop,
                                WalkScratch& scratch);

}  // namespace av
