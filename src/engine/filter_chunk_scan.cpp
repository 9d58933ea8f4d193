#include "engine/filter_chunk_scan.h"

#include <algorithm>
#include <limits>

#include "engine/record_bytes.h"

namespace av {
namespace {

// Results a helper may hold ahead of the loading thread: enough to keep the
// helpers busy, few enough that an early stop wastes little.
constexpr std::size_t kWindowPerThread = 4;
// Hits collected before a chunk's walk; beyond this the word is frequent.
constexpr std::size_t kMaxEarlyHits = 1024;

}  // namespace

BytePassWords::BytePassWords(const std::vector<std::string>& raw_words, std::string_view data) {
  const ByteHistogram histogram = ByteHistogram::Sample(data);
  finders.reserve(raw_words.size());
  for (const std::string& word : raw_words) finders.emplace_back(word, histogram);
  for (std::size_t i = 1; i < finders.size(); ++i) {
    if (finders[i].ProbeRate() < finders[lead].ProbeRate()) lead = i;
  }
}

bool BytePassWords::AllIn(std::string_view data, const RecordSpan& span) const {
  const std::string_view through_span = data.substr(0, span.end);
  for (const FoldedWordFinder& finder : finders) {
    if (FindNoCaseUtf8(through_span, finder.Rec(), span.start) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

void ScanChunk(std::string_view data, std::size_t start, std::size_t limit, int field_count,
               const BytePassWords& words, ChunkResult& out) {
  out.start = start;
  out.walked = true;
  out.candidates.clear();
  const FoldedWordFinder& lead = words.finders[words.lead];

  // The search goes first: it streams the chunk's bytes into the cache,
  // where the walk then finds them instead of waiting on memory for each
  // length. A word with many hits is searched after the walk instead, from
  // record to record.
  std::vector<std::size_t>& hits = out.hits;
  hits.clear();
  const std::size_t head_end = std::min(limit, data.size());
  bool early = true;
  for (std::size_t from = start; from < head_end;) {
    const std::size_t hit = lead.Find(data, from, head_end);
    if (hit == std::string_view::npos) break;
    if (hits.size() == kMaxEarlyHits) {
      early = false;
      break;
    }
    hits.push_back(hit);
    from = hit + 1;
  }

  std::vector<RecordSpan>& records = out.records;
  records.clear();
  out.how = WalkRecordsInterleaved(data, start, limit, field_count, records, out.stop, out.walk);
  if (records.empty()) return;

  // Records follow each other with only their closing NUL tag between, and
  // no word holds a NUL byte: an occurrence found from a record's start on
  // lies inside that record.
  const std::size_t to = records.back().end;
  std::size_t i = 0;
  std::size_t from = start;
  auto take = [&](std::size_t hit) {
    while (records[i].end <= hit) ++i;
    if (words.finders.size() == 1 || words.AllIn(data, records[i])) {
      out.candidates.push_back(records[i]);
    }
    from = records[i].end + 1;
  };
  if (early) {
    for (const std::size_t hit : hits) {
      if (hit >= to) break;
      if (hit >= from) take(hit);
    }
    from = std::max(from, head_end);
  }
  while (from < to) {
    const std::size_t hit = lead.Find(data, from, to);
    if (hit == std::string_view::npos) break;
    take(hit);
  }
}

// --- ChunkPipeline ---------------------------------------------------------------------

ChunkPipeline::ChunkPipeline(std::string_view data, std::size_t first_record,
                             std::size_t chunk_size, int field_count, const BytePassWords& words,
                             int helpers)
    : data_(data),
      first_record_(first_record),
      chunk_size_(chunk_size),
      chunk_count_(std::max<std::size_t>(1, (data.size() + chunk_size - 1) / chunk_size)),
      field_count_(field_count),
      words_(words),
      threads_(static_cast<std::size_t>(std::max(helpers, 0) + 1)),
      slots_(kWindowPerThread * threads_) {
  for (int i = 0; i < helpers; ++i) helpers_.emplace_back([this] { HelperLoop(); });
}

ChunkPipeline::~ChunkPipeline() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

std::size_t ChunkPipeline::Limit(std::size_t chunk) const {
  if (chunk + 1 >= chunk_count_) return std::numeric_limits<std::size_t>::max();
  return (chunk + 1) * chunk_size_;
}

void ChunkPipeline::Work(std::size_t chunk, ChunkResult& out) const {
  try {
    WorkUnguarded(chunk, out);
  } catch (...) {
    // Out of memory in a helper: the loading thread scans the chunk itself.
    out.walked = false;
  }
}

void ChunkPipeline::WorkUnguarded(std::size_t chunk, ChunkResult& out) const {
  const std::size_t start =
      chunk == 0 ? first_record_ : record_bytes::GuessRecordStart(data_, chunk * chunk_size_);
  if (start == std::string_view::npos) {
    out.walked = false;
    out.candidates.clear();
    return;
  }
  ScanChunk(data_, start, Limit(chunk), field_count_, words_, out);
}

bool ChunkPipeline::Claim(std::size_t& chunk) {
  if (stopping_ || next_claim_ >= chunk_count_ || next_claim_ >= released_ + slots_.size()) {
    return false;
  }
  chunk = next_claim_++;
  SlotOf(chunk).state = State::kWorking;
  return true;
}

ChunkResult& ChunkPipeline::Get(std::size_t chunk) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    Slot& slot = SlotOf(chunk);
    if (chunk < next_claim_ && slot.state == State::kDone) return slot.result;
    // Rather than wait, prepare the next chunk here.
    std::size_t claimed;
    if (Claim(claimed)) {
      Slot& work = SlotOf(claimed);
      lock.unlock();
      Work(claimed, work.result);
      lock.lock();
      work.state = State::kDone;
      changed_.notify_all();
      continue;
    }
    changed_.wait(lock);
  }
}

void ChunkPipeline::Release(std::size_t chunk) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    SlotOf(chunk).state = State::kFree;
    released_ = chunk + 1;
  }
  changed_.notify_all();
}

void ChunkPipeline::HelperLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    std::size_t claimed;
    changed_.wait(lock, [&] {
      return stopping_ || (next_claim_ < chunk_count_ && next_claim_ < released_ + slots_.size());
    });
    if (!Claim(claimed)) return;  // stopping
    Slot& work = SlotOf(claimed);
    lock.unlock();
    Work(claimed, work.result);
    lock.lock();
    work.state = State::kDone;
    changed_.notify_all();
  }
}

}  // namespace av
