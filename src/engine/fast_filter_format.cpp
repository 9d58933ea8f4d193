/*
 * Fills a dataset from a binary record stream, keeping only records in which every comma-separated
 * query word appears, ignoring case, in at least one search column. ReadRecords splits the query
 * into raw UTF-8 words and their ANSI forms with shift tables, then hands control to Scan. Scan
 * walks the stream in chunks, optionally with helper threads, and Consume feeds each candidate
 * span to Candidate. Candidate either parses the record in place or falls back to the reader, and
 * spans the scan cannot walk go through ReadRecordLiteral. The pointers words_ and decoder_ are
 * set only during ReadRecords, while anchor_ and appended_ track the reader's base and the hits,
 * and any step may stop early once Full holds.
 */
#include "engine/fast_filter_format.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <thread>

#include "common/code_page.h"
#include "common/error.h"
#include "engine/binary_record_decoder.h"
#include "engine/fast_list.h"
#include "engine/scan_lists.h"
#include "engine/string_list_ex.h"
#include "engine/tx_reader.h"
#include "engine/utf8_lenient.h"
#include "engine/virtual_dataset.h"

namespace av {
namespace {

// Limit given to ScanChunk and Consume when the whole stream is scanned in one pass.
constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();
constexpr int kMaxScanThreads = 4;

// A positive wish is used as given, with no cap. Otherwise the core count is clamped to 1 to 4, so
// a hardware_concurrency of 0 still yields one thread.
int ThreadsFor(int wanted) {
  if (wanted > 0) return wanted;
  const auto cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores, 1, kMaxScanThreads);
}

}  // namespace

// Kept as UTF-8 because the raw words are matched against the stream's bytes. ReadRecords
// separately decodes them to ANSI for comparing field texts.
void TFastFilterBinaryStreamFormat::SetQuery(std::string_view ansi_query) {
  query_ = AnsiToUtf8(ansi_query);
}

// A max_results_ of 0 means no limit. Otherwise Full holds exactly when the count reaches it, for
// example after the 100th record with a limit of 100.
bool TFastFilterBinaryStreamFormat::Full(const TVirtualDataSet& dataset) const {
  return max_results_ != 0 && dataset.RecordCount() == max_results_;
}

// Checks the record being appended after the reader filled it. An empty field text or an empty
// decoded word never counts as found, so an undecodable word rejects every record.
bool TFastFilterBinaryStreamFormat::AcceptRecord(const TVirtualDataSet& dataset) const {
  for (std::size_t w = 0; w < decoded_words_.size(); ++w) {
    const std::string& word = decoded_words_[w];
    bool found = false;
    for (const int index : search_indexes_) {
      const TField& field = dataset.Fields(index);
      const std::string text =
          IsTextLike(field.Kind()) ? std::string(field.TextView()) : field.AsString();
      if (!text.empty() && !word.empty() &&
          FindNoCase(text, word, decoded_shifts_[w]) != std::string_view::npos) {
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

// text_of is called per column and stops at the first hit, so a lazy text_of leaves later columns
// undecoded. An empty word rejects at once.
template <typename TextOf>
bool TFastFilterBinaryStreamFormat::AcceptTexts(std::size_t columns, TextOf&& text_of) const {
  for (std::size_t w = 0; w < decoded_words_.size(); ++w) {
    const std::string& word = decoded_words_[w];
    if (word.empty()) return false;
    bool found = false;
    for (std::size_t c = 0; c < columns && !found; ++c) {
      const std::string_view text = text_of(c);
      found = !text.empty() && FindNoCase(text, word, decoded_shifts_[w]) != std::string_view::npos;
    }
    if (!found) return false;
  }
  return true;
}

// Returns the number of records appended. An empty stream or query reads nothing and leaves the
// dataset untouched.
std::int64_t TFastFilterBinaryStreamFormat::ReadRecords(TVirtualDataSet& dataset) {
  if (stream_size_ == 0 || query_.empty()) return 0;
  std::string_view bytes;
  if (!DirectBytes(*work_, bytes)) throw Exception(std::string(kWorkStreamMessage));
  bytes = bytes.substr(0, static_cast<std::size_t>(stream_size_));

  raw_words_.clear();
  for (std::string& word : CommaTextSplit(query_)) {
    if (!word.empty()) raw_words_.push_back(std::move(word));
  }
  // Without a word every record would pass; a query of commas or of an
  // empty pair of quotes finds nothing instead.
  if (raw_words_.empty()) return 0;
  const std::vector<std::string> columns = SplitScanList(search_columns_);
  if (columns.empty()) return 0;
  search_indexes_ = MatchFieldIndexes(dataset.FieldDefs(), columns);

  decoded_words_.assign(raw_words_.size(), std::string());
  decoded_shifts_.assign(raw_words_.size(), ShiftTable{});
  for (std::size_t i = 0; i < raw_words_.size(); ++i) {
    // A word whose decoding is empty gets no shift table and can never be found, which rejects
    // every record checked at field level.
    DecodeUtf8LenientToAnsi(raw_words_[i], decoded_words_[i]);  // undecodable: empty
    if (!decoded_words_[i].empty()) BuildShiftTableNoCase(decoded_words_[i], decoded_shifts_[i]);
  }
  const BytePassWords words(raw_words_, bytes);

  const std::size_t record_size = dataset.RecordSize();
  // Reserves one slot per record_size bytes, capped at the list maximum; 1,000,000 bytes of
  // 200-byte records reserve 5000. A size of 0 skips this, avoiding a division by zero.
  if (record_size > 0) {
    dataset.SetRecordCapacity(std::min<std::int64_t>(
        stream_size_ / static_cast<std::int64_t>(record_size), TFastList<void*>::kMaxListSize));
  }
  const bool was_loading = dataset.LoadingMode();
  dataset.SetLoadingMode(true);
  std::int64_t count = 0;
  try {
    std::optional<BinaryRecordDecoder> decoder;
    // Without an active dataset there is no decoder, and each accepted candidate goes through the
    // reader.
    if (dataset.Active()) decoder.emplace(dataset);
    // Both point at locals of this call and are cleared on either exit, so they never outlive it.
    words_ = &words;
    decoder_ = decoder ? &*decoder : nullptr;
    count = Scan(dataset, bytes);
  } catch (...) {
    words_ = nullptr;
    decoder_ = nullptr;
    // The record being read is dropped; those accepted before it stay.
    if (dataset.Active() && dataset.State() != DataSetState::kBrowse) dataset.Cancel();
    dataset.SetLoadingMode(was_loading);
    throw;
  }
  words_ = nullptr;
  decoder_ = nullptr;
  dataset.SetLoadingMode(was_loading);
  return count;
}

std::int64_t TFastFilterBinaryStreamFormat::Scan(TVirtualDataSet& dataset, std::string_view bytes) {
  reader_->ReadListBegin();
  auto pos = static_cast<std::size_t>(reader_->Position());
  // anchor_ is the stream offset that the reader's position is relative to. Candidate and
  // ReadCandidateWithReader move it to each record they read.
  anchor_ = 0;  // the reader began at the stream's start
  appended_ = 0;
  const int field_count = dataset.FieldCount();
  classes_.clear();
  fast_accept_ = true;
  for (int i = 0; i < field_count; ++i) {
    const StorageKind kind = dataset.Fields(i).Kind();
    classes_.push_back(record_bytes::ClassOf(kind));
    // Reading a float into these can fail (a value beyond their range):
    // the reader alone knows, so their records are read in full.
    if (kind == StorageKind::kInt64 || kind == StorageKind::kCurrency) fast_accept_ = false;
  }
  // Maps a field index to its search column, or -1 for fields that are not searched.
  column_of_field_.assign(static_cast<std::size_t>(field_count), -1);
  for (std::size_t c = 0; c < search_indexes_.size(); ++c) {
    const int index = search_indexes_[c];
    // The in-place path needs an active dataset and every search field stored as kText. Any other
    // kind sends all candidates to the reader.
    if (!dataset.Active() || dataset.Fields(index).Kind() != StorageKind::kText) {
      fast_accept_ = false;
    } else {
      column_of_field_[static_cast<std::size_t>(index)] = static_cast<int>(c);
    }
  }

  // A dataset that already holds MaxResults records stops after the first
  // record, unless that one is accepted.
  if (Full(dataset)) {
    bool full = false;
    pos = ReadRecordLiteral(dataset, bytes, pos, full);
    if (pos == std::string_view::npos || Full(dataset)) return appended_;
  }

  // A stream of at most two chunks is scanned in one pass, with no limit and no pipeline.
  if (bytes.size() <= 2 * chunk_size_) {
    ScanChunk(bytes, pos, kNoLimit, field_count, *words_, local_);
    Consume(dataset, bytes, local_, kNoLimit, pos);
    return appended_;
  }
  // In chunks even on one thread, so that a search with many hits stops
  // early.
  const int threads = bytes.size() < 4 * chunk_size_ ? 1 : ThreadsFor(scan_threads_);
  ChunkPipeline pipeline(bytes, pos, chunk_size_, field_count, *words_, threads - 1);
  for (std::size_t k = 0; k < pipeline.ChunkCount(); ++k) {
    const std::size_t limit = pipeline.Limit(k);
    const ChunkResult& prepared = pipeline.Get(k);
    // A helper's guess of where the chunk's first record starts counts only
    // when the walk before ended exactly there.
    const ChunkResult* result = &prepared;
    if (!prepared.walked || prepared.start != pos) {
      ScanChunk(bytes, pos, limit, field_count, *words_, local_);
      result = &local_;
    }
    const Outcome outcome = Consume(dataset, bytes, *result, limit, pos);
    pipeline.Release(k);
    // Stops on kFull or kListEnd, leaving the remaining chunks unread.
    if (outcome != Outcome::kNextChunk) break;
  }
  return appended_;
}

// Alternates between candidates and stops. On kUnusual, the record at the stop is read through the
// reader, then scanning resumes after it within the same limit, until the limit, the list end or a
// full dataset.
TFastFilterBinaryStreamFormat::Outcome TFastFilterBinaryStreamFormat::Consume(
    TVirtualDataSet& dataset, std::string_view bytes, const ChunkResult& first, std::size_t limit,
    std::size_t& pos) {
  const ChunkResult* result = &first;
  for (;;) {
    for (const RecordSpan& span : result->candidates) {
      if (Candidate(dataset, bytes, span)) return Outcome::kFull;
    }
    // pos follows each stop so that the next chunk, or the next literal read, starts exactly
    // there.
    pos = result->stop;
    switch (result->how) {
      case ChunkStop::kLimit:
        return Outcome::kNextChunk;
      case ChunkStop::kListEnd:
        return Outcome::kListEnd;
      case ChunkStop::kUnusual:
        break;
    }
    bool full = false;
    pos = ReadRecordLiteral(dataset, bytes, pos, full);
    if (full) return Outcome::kFull;
    if (pos == std::string_view::npos) return Outcome::kListEnd;
    ScanChunk(bytes, pos, limit, dataset.FieldCount(), *words_, local_);
    result = &local_;
  }
}

// Returns whether the dataset became full. A rejected record, or one read through the reader,
// still returns Full's answer.
bool TFastFilterBinaryStreamFormat::Candidate(TVirtualDataSet& dataset, std::string_view bytes,
                                              const RecordSpan& span) {
  anchor_ = static_cast<std::int64_t>(span.start);  // the reader is set to each candidate
  if (fast_accept_) {
    const std::size_t columns = search_indexes_.size();
    column_text_.resize(columns);
    column_view_.assign(columns, std::string_view());
    // The search columns' values of the last group, decoded only when the
    // whole record reads without fault, as the loader would store them.
    std::vector<RawValue>& raw = raw_values_;
    raw.assign(columns, RawValue{});
    // ParseRecord returns the record's end, or kNotUsual when it cannot walk the record. The
    // callback keeps each search column's last tag and payload.
    const std::size_t end =
        record_bytes::ParseRecord(bytes, span.start, classes_.data(), dataset.FieldCount(),
                                  [&](int field, unsigned char tag, std::string_view payload) {
                                    const int c = column_of_field_[static_cast<std::size_t>(field)];
                                    if (c >= 0) raw[static_cast<std::size_t>(c)] = {tag, payload};
                                  });
    if (end != record_bytes::kNotUsual) {
      // A column's text is made when a word is first looked for in it.
      decoded_.assign(columns, false);
      auto text = [&](std::size_t c) {
        if (!decoded_[c]) {
          std::string_view value = raw[c].payload;
          // UTF-8 payloads are decoded to ANSI into column_text_. Other tags are compared as their
          // raw payload.
          if (raw[c].tag == static_cast<unsigned char>(ValueType::kUtf8String)) {
            DecodeUtf8LenientToAnsi(value, column_text_[c]);
            value = column_text_[c];
          }
          column_view_[c] = dataset.NormalizeStored(search_indexes_[c], value);
          decoded_[c] = true;
        }
        return column_view_[c];
      };
      // A rejected candidate never touches the dataset.
      if (!AcceptTexts(columns, text)) return false;
      std::size_t next;
      // If decoding fails, the record falls through to the reader, which reads it again and checks
      // it again.
      if (decoder_ != nullptr && decoder_->Decode(bytes, span.start, next)) {
        decoder_->Append();
        ++appended_;
        return Full(dataset);
      }
    }
  }
  return ReadCandidateWithReader(dataset, span.start);
}

// Appends, reads the values, and then posts on a match or cancels otherwise, so the dataset is in
// browse state after each call.
bool TFastFilterBinaryStreamFormat::ReadCandidateWithReader(TVirtualDataSet& dataset,
                                                            std::size_t start) {
  anchor_ = static_cast<std::int64_t>(start);
  reader_->SetPosition(anchor_);
  dataset.Append();
  ReadRecordValues(*reader_, dataset);
  if (AcceptRecord(dataset)) {
    dataset.Post();
    ++appended_;
  } else {
    dataset.Cancel();
  }
  return Full(dataset);
}

// Walks one record through the reader. Each group skips a value, then reads one boolean per field,
// skipping a value after each false, until the list ends. The record is read as a candidate only
// when the byte check finds every word in its span. Returns the offset after the end marker, or
// npos at the list's end.
std::size_t TFastFilterBinaryStreamFormat::ReadRecordLiteral(TVirtualDataSet& dataset,
                                                             std::string_view bytes,
                                                             std::size_t pos, bool& full) {
  TXReader& reader = *reader_;
  record_bytes::RepositionReader(reader, anchor_, static_cast<std::int64_t>(pos), buffer_size_);
  if (reader.EndOfList()) return std::string_view::npos;
  reader.ReadListBegin();
  do {
    reader.SkipValue();
    for (int i = 0; i < dataset.FieldCount(); ++i) {
      if (!reader.ReadBoolean()) reader.SkipValue();
    }
  } while (!reader.EndOfList());
  const auto end = static_cast<std::size_t>(reader.Position());
  reader.ReadListEnd();
  if (words_->AllIn(bytes, RecordSpan{pos, end})) full = ReadCandidateWithReader(dataset, pos);
  return end + 1;
}

}  // namespace av
