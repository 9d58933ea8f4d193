// The byte pass of the filter scanner over a whole record file, in chunks
// that two or more threads prepare at once while the loading thread takes
// their results in file order.
//
// For a chunk, ScanChunk walks the records that start inside it (straight
// over the bytes, record_walk.h), searches the rarest query word over all
// their bytes at once (FoldedWordFinder) and keeps the records in which it
// occurs and every other word occurs too: exactly the records whose span
// passes the byte-by-byte test, since a word never holds a NUL byte and
// every record span is followed by its closing NUL tag.
//
// A helper thread cannot know where the first record of a later chunk
// starts, so it guesses (GuessRecordStart) and the result counts only when
// the walk of the chunk before ends exactly there; otherwise the loading
// thread scans the chunk again from the true record start. The result is
// therefore the same as one walk from the first record, whatever the bytes.
//
// ChunkPipeline: the loading thread calls Get and Release in chunk order;
// helper threads work at most a window of chunks ahead. Everything else is
// internal to it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/folded_word_finder.h"
#include "engine/no_case_search.h"
#include "engine/record_walk.h"

namespace av {

// The words of the byte pass: every word of the query, in query order, and
// which one to search over whole chunks.
struct BytePassWords {
  std::vector<FoldedWordFinder> finders;
  std::size_t lead = 0;

  BytePassWords(const std::vector<std::string>& raw_words, std::string_view data);
  // Whether every word occurs in the record's span.
  bool AllIn(std::string_view data, const RecordSpan& span) const;
};

using ChunkStop = WalkStop;

struct ChunkResult {
  std::size_t start = 0;  // where the walk began
  std::size_t stop = 0;
  ChunkStop how = ChunkStop::kLimit;
  bool walked = false;  // false: a helper found no record start to try
  std::vector<RecordSpan> candidates;
  std::vector<RecordSpan> records;  // scratch: the records walked
  std::vector<std::size_t> hits;    // scratch: occurrences of the lead word
  WalkScratch walk;
};

// Walks records from `start` (a record start) while they start before
// `limit`, as described above.
void ScanChunk(std::string_view data, std::size_t start, std::size_t limit, int field_count,
               const BytePassWords& words, ChunkResult& out);

class ChunkPipeline {
 public:
  // Chunks are [k * chunk_size, (k + 1) * chunk_size); the first record
  // start is known. helpers: threads started besides the caller's.
  ChunkPipeline(std::string_view data, std::size_t first_record, std::size_t chunk_size,
                int field_count, const BytePassWords& words, int helpers);
  ~ChunkPipeline();  // stops the helpers and waits for them
  ChunkPipeline(const ChunkPipeline&) = delete;
  ChunkPipeline& operator=(const ChunkPipeline&) = delete;

  std::size_t ChunkCount() const { return chunk_count_; }
  std::size_t Limit(std::size_t chunk) const;
  // The result of chunk k (computed by a helper, or here while waiting);
  // valid until Release(k). Chunks must be asked for in order.
  ChunkResult& Get(std::size_t chunk);
  void Release(std::size_t chunk);

 private:
  enum class State { kFree, kWorking, kDone };
  struct Slot {
    State state = State::kFree;
    ChunkResult result;
  };

  void Work(std::size_t chunk, ChunkResult& out) const;
  void WorkUnguarded(std::size_t chunk, ChunkResult& out) const;
  void HelperLoop();
  // Claims the next chunk when the window allows; lock held.
  bool Claim(std::size_t& chunk);
  Slot& SlotOf(std::size_t chunk) { return slots_[chunk % slots_.size()]; }

  const std::string_view data_;
  const std::size_t first_record_;
  const std::size_t chunk_size_;
  const std::size_t chunk_count_;
  const int field_count_;
  const BytePassWords& words_;
  const std::size_t threads_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Slot> slots_;
  std::size_t next_claim_ = 0;
  std::size_t released_ = 0;  // chunks below this were released
  bool stopping_ = false;
  std::vector<std::thread> helpers_;
};

}  // namespace av
