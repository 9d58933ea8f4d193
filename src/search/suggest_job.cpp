/*
 * Collects distinct words for the suggestion index and hands them to a search box. Execute streams
 * the record store through a suggest format whose word sink feeds each text value to a
 * SuggestWordCollector. The collector splits values in place, hashes each piece while walking it
 * and keeps it once in a linear-probing table whose entries point into arena blocks. TakeWords
 * copies the words out and resets the collector. The completion set by StartSuggestIndexJob then
 * calls MergeWords on the main thread, before the caller's handler runs.
 */
#include "search/suggest_job.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "common/error.h"
#include "engine/fast_suggest_format.h"
#include "engine/mapped_file_stream.h"
#include "engine/virtual_dataset.h"
#include "jobs/api_access.h"
#include "search/search_history.h"
#include "sources/csv_request.h"
#include "sources/csv_setup.h"

namespace av {

// --- SuggestWordCollector -----------------------------------------------------

namespace {

constexpr std::size_t kInitialSlots = 1024;
constexpr std::size_t kArenaBlock = std::size_t{1} << 20;

// The words are short and found while their bytes are walked anyway, so the
// hash is built along (h * 33 + byte) and mixed once at the end, which
// spreads it over the bits the table's mask keeps.
constexpr std::uint64_t kHashSeed = 5381;

// Shared by HashWord and the inline scan in Add. Equal bytes therefore get equal hashes on either
// path, which AddPiece relies on to spot duplicates.
inline std::uint64_t HashStep(std::uint64_t h, unsigned char c) {
  return h * 33 + c;
}

// Folds high bits into the low ones, since the slot index keeps only the bits under the mask.
inline std::uint64_t HashMix(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return h;
}

std::uint64_t HashWord(std::string_view word) {
  std::uint64_t h = kHashSeed;
  for (const char c : word) h = HashStep(h, static_cast<unsigned char>(c));
  return HashMix(h);
}

// A byte that ends an unquoted piece of comma-text splitting.
inline bool EndsPiece(unsigned char c) {
  // Compared as unsigned, so bytes 0x80 and above belong to words. Tab, CR, LF, the other control
  // bytes, blank and comma end a piece.
  return c <= ' ' || c == ',';
}

}  // namespace

SuggestWordCollector::SuggestWordCollector() : slots_(kInitialSlots) {}
SuggestWordCollector::~SuggestWordCollector() = default;

void SuggestWordCollector::Add(std::string_view text) {
  if (text.empty()) return;
  // Comma-text splitting ends the text at a NUL.
  if (const void* nul = std::memchr(text.data(), '\0', text.size())) {
    text = text.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()));
  }
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    while (p < end && EndsPiece(static_cast<unsigned char>(*p))) ++p;
    if (p == end) break;
    // From the first quote on, the whole value goes through TStringListEx. Pieces already added
    // from it are found again as duplicates and ignored.
    if (*p == '"') {
      // A quoted piece may hold blanks, commas and doubled quotes.
      pieces_.SetDelimitedText(text);
      for (const std::string& piece : pieces_) {
        if (piece.size() >= kMinWordLength) AddPiece(piece, HashWord(piece));
      }
      return;
    }
    const char* start = p;
    std::uint64_t h = kHashSeed;
    while (p < end && !EndsPiece(static_cast<unsigned char>(*p))) {
      h = HashStep(h, static_cast<unsigned char>(*p));
      ++p;
    }
    const auto size = static_cast<std::size_t>(p - start);
    // Shorter pieces are skipped: "ab,cde" yields only "cde".
    if (size >= kMinWordLength) AddPiece(std::string_view(start, size), HashMix(h));
  }
}

void SuggestWordCollector::AddPiece(std::string_view piece, std::uint64_t hash) {
  const std::size_t mask = slots_.size() - 1;
  // The loop always finds a free slot, since Grow keeps the table at most half full.
  for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.data == nullptr) {
      slot = Slot{hash, Keep(piece), piece.size()};
      // With 1024 slots, the 513th word doubles the table to 2048.
      if (++count_ * 2 > slots_.size()) Grow();
      return;
    }
    if (slot.hash == hash && slot.size == piece.size() &&
        std::memcmp(slot.data, piece.data(), piece.size()) == 0) {
      return;
    }
  }
}

void SuggestWordCollector::Grow() {
  // After the swap, slots_ holds the doubled empty table and old holds the entries. Entries are
  // placed again by their stored hash, without rehashing bytes. Their data pointers stay valid
  // because arena blocks never move.
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.data == nullptr) continue;
    std::size_t i = static_cast<std::size_t>(slot.hash) & mask;
    while (slots_[i].data != nullptr) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

const char* SuggestWordCollector::Keep(std::string_view piece) {
  if (piece.size() > left_) {
    // A new block starts when the current one cannot hold the piece; the rest of the old block
    // stays unused. A piece longer than 1 MiB gets a block of exactly its size.
    const std::size_t size = std::max(kArenaBlock, piece.size());
    blocks_.push_back(std::make_unique<char[]>(size));
    next_ = blocks_.back().get();
    left_ = size;
  }
  char* kept = next_;
  std::memcpy(kept, piece.data(), piece.size());
  next_ += piece.size();
  left_ -= piece.size();
  return kept;
}

std::vector<std::string> SuggestWordCollector::TakeWords() {
  std::vector<std::string> words;
  words.reserve(count_);
  // The order follows slot positions, not the order of addition.
  for (const Slot& slot : slots_) {
    if (slot.data != nullptr) words.emplace_back(slot.data, slot.size);
  }
  // Reset frees the arena only after the words were copied out of it.
  Reset();
  return words;
}

void SuggestWordCollector::Reset() {
  slots_.assign(kInitialSlots, Slot{});
  count_ = 0;
  blocks_.clear();
  next_ = nullptr;
  left_ = 0;
}

// --- TFastDSSuggestAPI ----------------------------------------------------------

TFastDSSuggestAPI::TFastDSSuggestAPI(SearchHistory* box) : Box(box) {}
TFastDSSuggestAPI::~TFastDSSuggestAPI() = default;

void TFastDSSuggestAPI::Execute() {
  // Cleared first, so a run without search columns leaves no words behind.
  Words.clear();
  TMappedFileStream stream(SourceFolder + "main/main.file");
  const TCSVSetup setup = ReadSetup(SourceFolder);
  if (setup.FindCols.empty()) return;
  // StartSuggestIndexJob always sets ResultSet, so this structure load only serves other
  // submitters.
  if (!ResultSet) {
    ResultSet = std::make_unique<TVirtualDataSet>();
    ResultSet->LoadStructure(SourceFolder + "csv.struct", true);
  }
  SuggestWordCollector collector;
  TFastSuggestBinaryStreamFormat format;
  format.SetSearchColumns(setup.FindCols);
  // The sink holds the collector by reference; it is called only during LoadFromStream, while the
  // collector lives.
  format.SetWordSink([&collector](std::string_view text) { collector.Add(text); });
  ResultSet->LoadFromStream(stream, format);
  Words = collector.TakeWords();
  Success = true;
}

void TFastDSSuggestAPI::MergeWords() {
  if (Box == nullptr || !Success) return;
  // The history swallows its own file errors; anything else (memory) costs
  // only the proposals, and the box must leave its bulk all the same.
  try {
    Box->BeginBulkAdd();
    Box->AddHistoryWords(Box->HistoryNumber(), false, Words);
  } catch (const std::exception&) {
  }
  try {
    Box->EndBulkAdd();
  } catch (const std::exception&) {
  }
}

void StartSuggestIndexJob(TCSVRequest& request, const TVirtualDataSet& template_dataset,
                          SearchHistory& box, TCustomDataObj::DoneHandler handler) {
  // Checked before the job is built, so nothing is created without a runner.
  if (request.Jobs() == nullptr) throw Exception("TCSVRequest: kein Job-Verwalter gesetzt");
  auto job = std::make_unique<TFastDSSuggestAPI>(&box);
  job->JobTag = TFastDSSuggestAPI::kJobName;
  job->SourceFolder = request.SourceFolder();
  job->CategoryFolder = request.CategoryFolder();
  job->ResultSet = std::make_unique<TVirtualDataSet>();
  job->ResultSet->CopyStructure(template_dataset);
  job->OnDone = [handler = std::move(handler)](TCustomDataObj& done, const std::string& name) {
    // The cast skips merging for any other job type. The caller's handler then sees the job after
    // the box already has its words.
    if (auto* suggest = dynamic_cast<TFastDSSuggestAPI*>(&done)) suggest->MergeWords();
    if (handler) handler(done, name);
  };
  request.RunJob(*request.Jobs(), std::move(job), TFastDSSuggestAPI::kJobName);
}

}  // namespace av
