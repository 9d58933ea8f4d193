#include "engine/record_walk.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "engine/record_bytes.h"

namespace av {
namespace {

constexpr std::size_t kLanes = 8;
// Pieces smaller than this are not worth a guess.
constexpr std::size_t kMinPiece = 4096;

enum class LaneState : unsigned char { kActive, kLimit, kListEnd, kStopped };

// Null flag and tag (low byte first) of the field values a lane takes: 09
// (null, whatever follows), 08 06, 08 0C and 08 14. 0 where taken.
const std::array<std::uint8_t, 65536>& UntakenKeys() {
  static const std::array<std::uint8_t, 65536> table = [] {
    std::array<std::uint8_t, 65536> t{};
    for (std::size_t key = 0; key < t.size(); ++key) {
      const bool taken = (key & 0xFF) == 0x09 || key == 0x0608 || key == 0x0C08 || key == 0x1408;
      t[key] = taken ? 0 : 1;
    }
    return t;
  }();
  return table;
}

// The pieces walked in lockstep, over records of text values only, the form
// an import writes: "01 02 00", then per field 09 or 08 and a value tagged
// 6, 12 or 20, then 00. Anything else stops a lane at that record's start,
// and the record-by-record walk takes over there. Each lane's walk is a
// chain of loads, each waiting for the length before it; the lanes' chains
// are independent, so their loads are in flight together.
struct Lanes {
  std::array<std::size_t, kLanes> pos{};     // the next byte to read
  std::array<std::size_t, kLanes> record{};  // the start of the record being read
  std::array<std::size_t, kLanes> limit{};
  std::array<LaneState, kLanes> state{};
  std::array<std::vector<RecordSpan>*, kLanes> out{};

  // At a record start: enter it, or end the lane.
  void Begin(std::size_t j, const unsigned char* d, std::size_t size) {
    const std::size_t at = pos[j];
    if (at >= limit[j]) {
      state[j] = LaneState::kLimit;
    } else if (at >= size) {
      state[j] = LaneState::kStopped;
    } else if (d[at] == 0) {
      state[j] = LaneState::kListEnd;
    } else if (at + 3 <= size && d[at] == 0x01 && d[at + 1] == 0x02 && d[at + 2] == 0) {
      record[j] = at;
      pos[j] = at + 3;
    } else {
      state[j] = LaneState::kStopped;
    }
  }

  void Run(const unsigned char* d, std::size_t size, int field_count) {
    const std::array<std::uint8_t, 65536>& untaken = UntakenKeys();
    const std::size_t safe = size - 8;  // a load of 8 bytes at or below it is inside
    // Every record takes field_count steps, so while all lanes are active
    // they begin and end their records together.
    while (std::all_of(state.begin(), state.end(),
                       [](LaneState s) { return s == LaneState::kActive; })) {
      std::array<std::size_t, kLanes> p = pos;
      std::array<std::uint32_t, kLanes> bad{};
      for (int f = 0; f < field_count; ++f) {
        // Written out lane by lane, so that the lanes live in registers.
        [&]<std::size_t... J>(std::index_sequence<J...>) {
          (Step(d, safe, untaken, p[J], bad[J]), ...);
        }
        (std::make_index_sequence<kLanes>{});
      }
      for (std::size_t j = 0; j < kLanes; ++j) End(j, d, size, p[j], bad[j]);
    }
    // The rest one lane after the other.
    for (std::size_t j = 0; j < kLanes; ++j) {
      while (state[j] == LaneState::kActive) {
        std::size_t p = pos[j];
        std::uint32_t bad = 0;
        for (int f = 0; f < field_count; ++f) Step(d, safe, untaken, p, bad);
        End(j, d, size, p, bad);
      }
    }
  }

 private:
  // One field: its null flag, and its value when there is one.
  static inline void Step(const unsigned char* d, std::size_t safe,
                          const std::array<std::uint8_t, 65536>& untaken, std::size_t& p,
                          std::uint32_t& bad) {
    const std::size_t at = p <= safe ? p : safe;
    std::uint64_t w;
    std::memcpy(&w, d + at, 8);  // flag, tag, then the length (little-endian)
    bad |= untaken[w & 0xFFFF] | static_cast<std::uint32_t>(p > safe);
    const std::size_t short_size = 3 + static_cast<std::size_t>((w >> 16) & 0xFF);
    const std::size_t long_size = 6 + static_cast<std::size_t>((w >> 16) & 0xFFFFFFFFu);
    std::size_t n = ((w >> 8) & 0xFF) == 6 ? short_size : long_size;
    n = (w & 0xFF) == 9 ? 1 : n;
    p += n;
  }

  // The record's end at p: keep it and enter the next, or stop at its start.
  void End(std::size_t j, const unsigned char* d, std::size_t size, std::size_t p,
           std::uint32_t bad) {
    if (bad != 0 || p >= size || d[p] != 0) {
      pos[j] = record[j];
      state[j] = LaneState::kStopped;
      return;
    }
    out[j]->push_back({record[j], p});
    pos[j] = p + 1;
    Begin(j, d, size);
  }
};

}  // namespace

WalkStop WalkRecords(std::string_view data, std::size_t start, std::size_t limit, int field_count,
                     std::vector<RecordSpan>& out, std::size_t& stop) {
  std::size_t pos = start;
  WalkStop how;
  for (;;) {
    if (pos >= limit) {
      how = WalkStop::kLimit;
      break;
    }
    if (pos >= data.size()) {
      how = WalkStop::kUnusual;
      break;
    }
    if (data[pos] == 0) {
      how = WalkStop::kListEnd;
      break;
    }
    const std::size_t end = record_bytes::SkipRecord(data, pos, field_count);
    if (end == record_bytes::kNotUsual) {
      how = WalkStop::kUnusual;
      break;
    }
    out.push_back({pos, end});
    pos = end + 1;
  }
  stop = pos;
  return how;
}

WalkStop WalkRecordsInterleaved(std::string_view data, std::size_t start, std::size_t limit,
                                int field_count, std::vector<RecordSpan>& out, std::size_t& stop,
                                WalkScratch& scratch) {
  const std::size_t range_end = std::min(limit, data.size());
  if (field_count <= 0 || start >= range_end || range_end - start < kLanes * kMinPiece) {
    return WalkRecords(data, start, limit, field_count, out, stop);
  }
  const auto* d = reinterpret_cast<const unsigned char*>(data.data());
  const std::size_t size = data.size();
  const std::size_t piece = (range_end - start) / kLanes;
  scratch.lanes.resize(kLanes);
  Lanes lanes;
  std::array<std::size_t, kLanes> begun{};
  std::array<std::size_t, kLanes> limits{};
  for (std::size_t j = 0; j < kLanes; ++j) {
    limits[j] = j + 1 == kLanes ? limit : start + (j + 1) * piece;
    std::size_t first = start;
    if (j > 0) {
      first = record_bytes::GuessRecordStart(data, start + j * piece);
      if (first == std::string_view::npos) first = std::max(limits[j], size);
    }
    begun[j] = first;
    scratch.lanes[j].clear();
    lanes.pos[j] = first;
    lanes.record[j] = first;
    lanes.limit[j] = limits[j];
    lanes.out[j] = &scratch.lanes[j];
    lanes.state[j] = LaneState::kActive;
    lanes.Begin(j, d, size);
  }
  lanes.Run(d, size, field_count);

  // Stitch the pieces together from the true start on.
  std::size_t pos = start;
  for (std::size_t j = 0; j < kLanes; ++j) {
    if (begun[j] == pos) {
      out.insert(out.end(), scratch.lanes[j].begin(), scratch.lanes[j].end());
      pos = lanes.pos[j];
      if (lanes.state[j] == LaneState::kListEnd) {
        stop = pos;
        return WalkStop::kListEnd;
      }
      if (lanes.state[j] == LaneState::kLimit) continue;
    }
    // A wrong guess, or the lane stopped at a record it does not take.
    const WalkStop how = WalkRecords(data, pos, limits[j], field_count, out, pos);
    if (how != WalkStop::kLimit) {
      stop = pos;
      return how;
    }
  }
  stop = pos;
  return WalkStop::kLimit;
}

}  // namespace av
