#include "engine/record_walk.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "engine/record_bytes.h"

namespace av {
namespace {

constexpr int kLanes = 8;
// Pieces smaller than this are not worth a guess.
constexpr std::size_t kMinPiece = 4096;

enum class LaneState : unsigned char { kActive, kLimit, kListEnd, kStopped };

// The pieces walked in lockstep, over records of text values only, the form
// an import writes: "01 02 00", then per field 09 or 08 and a value tagged
// 6, 12 or 20, then 00. Anything else stops a lane at that record's start,
// and the record-by-record walk takes over there. The state is kept as
// arrays so that the lanes' independent chains of loads overlap.
class Lanes {
 public:
  Lanes(const unsigned char* d, std::size_t size, int field_count)
      : d_(d), size_(size), field_count_(field_count) {}

  // Lane j begins at `first` (a guess) and walks while records start before
  // `limit`.
  void Init(int j, std::size_t first, std::size_t limit, std::vector<RecordSpan>* out) {
    pos_[j] = first;
    record_[j] = first;
    limit_[j] = limit;
    out_[j] = out;
    state_[j] = LaneState::kActive;
    Begin(j);
  }

  void Run() {
    for (;;) {
      bool any = false;
      for (int j = 0; j < kLanes; ++j) {
        if (state_[j] != LaneState::kActive) continue;
        any = true;
        Step(j);
      }
      if (!any) return;
    }
  }

  LaneState State(int j) const { return state_[j]; }
  std::size_t Pos(int j) const { return pos_[j]; }

 private:
  // At a record start: enter it, or end the lane.
  void Begin(int j) {
    const std::size_t pos = pos_[j];
    if (pos >= limit_[j]) {
      state_[j] = LaneState::kLimit;
    } else if (pos >= size_) {
      state_[j] = LaneState::kStopped;
    } else if (d_[pos] == 0) {
      state_[j] = LaneState::kListEnd;
    } else if (pos + 3 <= size_ && d_[pos] == 0x01 && d_[pos + 1] == 0x02 && d_[pos + 2] == 0) {
      record_[j] = pos;
      pos_[j] = pos + 3;
      field_[j] = 0;
      bad_[j] = 0;
    } else {
      state_[j] = LaneState::kStopped;
    }
  }

  void Stop(int j) {
    pos_[j] = record_[j];
    state_[j] = LaneState::kStopped;
  }

  void Step(int j) {
    std::size_t pos = pos_[j];
    if (pos + 8 > size_) {
      Stop(j);
      return;
    }
    std::uint64_t w;
    std::memcpy(&w, d_ + pos, 8);  // flag, tag, then the length (little-endian)
    const auto flag = static_cast<std::uint32_t>(w & 0xFF);
    const auto tag = static_cast<std::uint32_t>((w >> 8) & 0xFF);
    const std::size_t short_size = 3 + static_cast<std::size_t>((w >> 16) & 0xFF);
    const std::size_t long_size = 6 + static_cast<std::size_t>((w >> 16) & 0xFFFFFFFFu);
    std::size_t n = tag == 6 ? short_size : long_size;
    n = flag == 9 ? 1 : n;
    bad_[j] |= static_cast<std::uint32_t>(flag != 9) &
               (static_cast<std::uint32_t>(flag != 8) |
                static_cast<std::uint32_t>(tag != 6 && tag != 12 && tag != 20));
    pos += n;
    pos_[j] = pos;
    if (++field_[j] < field_count_) return;
    if (bad_[j] != 0 || pos >= size_ || d_[pos] != 0) {
      Stop(j);
      return;
    }
    out_[j]->push_back({record_[j], pos});
    pos_[j] = pos + 1;
    Begin(j);
  }

  const unsigned char* const d_;
  const std::size_t size_;
  const int field_count_;
  std::array<std::size_t, kLanes> pos_{};     // the next byte to read
  std::array<std::size_t, kLanes> record_{};  // the start of the record being read
  std::array<std::size_t, kLanes> limit_{};
  std::array<int, kLanes> field_{};
  std::array<std::uint32_t, kLanes> bad_{};
  std::array<LaneState, kLanes> state_{};
  std::array<std::vector<RecordSpan>*, kLanes> out_{};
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
  if (field_count <= 0 || start >= range_end ||
      range_end - start < kLanes * kMinPiece) {
    return WalkRecords(data, start, limit, field_count, out, stop);
  }
  const auto* d = reinterpret_cast<const unsigned char*>(data.data());
  const std::size_t size = data.size();
  const std::size_t piece = (range_end - start) / kLanes;
  scratch.lanes.resize(kLanes);
  Lanes lanes(d, size, field_count);
  std::array<std::size_t, kLanes> begun{};
  std::array<std::size_t, kLanes> limits{};
  for (int j = 0; j < kLanes; ++j) {
    limits[j] = j + 1 == kLanes ? limit : start + (static_cast<std::size_t>(j) + 1) * piece;
    std::size_t first = start;
    if (j > 0) {
      first = record_bytes::GuessRecordStart(data, start + static_cast<std::size_t>(j) * piece);
      if (first == std::string_view::npos) first = std::max(limits[j], size);
    }
    begun[j] = first;
    scratch.lanes[j].clear();
    lanes.Init(j, first, limits[j], &scratch.lanes[j]);
  }
  lanes.Run();

  // Stitch the pieces together from the true start on.
  std::size_t pos = start;
  for (int j = 0; j < kLanes; ++j) {
    if (begun[j] == pos) {
      out.insert(out.end(), scratch.lanes[j].begin(), scratch.lanes[j].end());
      pos = lanes.Pos(j);
      if (lanes.State(j) == LaneState::kListEnd) {
        stop = pos;
        return WalkStop::kListEnd;
      }
      if (lanes.State(j) == LaneState::kLimit) continue;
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
