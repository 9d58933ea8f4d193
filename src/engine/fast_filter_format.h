// TFastFilterBinaryStreamFormat: reads from a record file (in practice a
// source's "main/main.file", mapped) only the records that contain every
// word of a query, without decoding the others. The search job runs it.
//
// The test, record by record in file order: the query is cut into words by
// comma-text splitting (empty words dropped, duplicates kept); a record is a
// candidate when every word occurs in its stored bytes (its List tag and
// values, not its closing tag) under the byte pass's case rule
// (no_case_search.h: ASCII letters and the UTF-8 forms of the Windows-1252
// case pairs fold); a candidate is appended when AcceptRecord accepts it:
// every word, decoded to Windows-1252, is contained ignoring case in the
// text of at least one search column. The scan stops once the dataset holds
// MaxResults records. A query without any word finds nothing.
//
// How: the bytes are searched as a whole for the rarest word (a vector
// search for two of its bytes), in chunks prepared by helper threads, and
// only records holding it are looked at further (filter_chunk_scan.h). The
// records appended, their order and the errors of a damaged file are those
// of reading the records one by one with the reader.
//
// Use through TVirtualDataSet::LoadFromStream with a TMappedFileStream or a
// MemoryStream and an empty dataset that has the file's structure. One
// thread at a time (it starts and ends its helpers itself); each job has
// its own format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/filter_chunk_scan.h"
#include "engine/no_case_search.h"
#include "engine/record_bytes.h"
#include "engine/stream_format.h"

namespace av {

class BinaryRecordDecoder;

inline constexpr std::string_view kWorkStreamMessage =
    "WorkStream must InheritsFrom TMemoryStream or TMappedFileStream";

class TFastFilterBinaryStreamFormat : public TBinaryStreamFormat {
 public:
  static constexpr std::size_t kDefaultChunkSize = std::size_t{256} << 10;

  // The query in Windows-1252; it is kept in its UTF-8 form, the form the
  // file stores non-ASCII text in.
  void SetQuery(std::string_view ansi_query);
  const std::string& QueryUtf8() const { return query_; }
  // Comma list of the field names to verify against (the setup's
  // "FindCols"); runs of blanks count as one, names compare ignoring case.
  // Empty: the load finds nothing.
  void SetSearchColumns(std::string columns) { search_columns_ = std::move(columns); }
  const std::string& SearchColumns() const { return search_columns_; }
  // 0: no limit. The search job sets 1000.
  void SetMaxResults(std::int64_t max_results) { max_results_ = max_results; }
  std::int64_t MaxResults() const { return max_results_; }

  // Threads the byte pass may use, the calling one included; 0 (the
  // default) takes the machine's cores, at most 4. Files smaller than four
  // chunks are scanned by the calling thread alone, files of up to two
  // chunks in one piece.
  void SetScanThreads(int threads) { scan_threads_ = threads; }
  void SetChunkSize(std::size_t bytes) { chunk_size_ = bytes < 64 ? 64 : bytes; }

  // Throws av::Exception kWorkStreamMessage for a stream that does not hold
  // its bytes in memory.
  std::int64_t ReadRecords(TVirtualDataSet& dataset) override;

  // The check of the record the dataset stands on (read in full): every
  // decoded query word is contained (ContainsText) in the text of at least
  // one search column; the words in query order, the columns in field
  // order. Valid during and after a load.
  bool AcceptRecord(const TVirtualDataSet& dataset) const;

 private:
  enum class Outcome { kNextChunk, kListEnd, kFull };

  std::int64_t Scan(TVirtualDataSet& dataset, std::string_view bytes);
  Outcome Consume(TVirtualDataSet& dataset, std::string_view bytes, const ChunkResult& first,
                  std::size_t limit, std::size_t& pos);
  // A record whose span passed the byte pass; true once the dataset holds
  // MaxResults records.
  bool Candidate(TVirtualDataSet& dataset, std::string_view bytes, const RecordSpan& span);
  // The record at pos read with the reader from the state the reader would
  // be in; answers the position after it, or npos at the end of the list.
  std::size_t ReadRecordLiteral(TVirtualDataSet& dataset, std::string_view bytes, std::size_t pos,
                                bool& full);
  bool ReadCandidateWithReader(TVirtualDataSet& dataset, std::size_t start);
  // AcceptRecord over the search columns' texts, text_of(c) for column c.
  template <typename TextOf>
  bool AcceptTexts(std::size_t columns, TextOf&& text_of) const;
  bool Full(const TVirtualDataSet& dataset) const;

  std::string query_;
  std::string search_columns_;
  std::int64_t max_results_ = 0;
  int scan_threads_ = 0;
  std::size_t chunk_size_ = kDefaultChunkSize;

  // Filled by ReadRecords.
  std::vector<int> search_indexes_;
  std::vector<std::string> raw_words_;
  std::vector<std::string> decoded_words_;
  std::vector<ShiftTable> decoded_shifts_;
  std::vector<record_bytes::ValueClass> classes_;
  const BytePassWords* words_ = nullptr;
  BinaryRecordDecoder* decoder_ = nullptr;
  // Candidates may be checked straight from their bytes: every search
  // column is a text field, and no field's value can fail to load.
  bool fast_accept_ = false;
  std::int64_t anchor_ = 0;  // where the reader would last have been set
  std::int64_t appended_ = 0;
  ChunkResult local_;  // a chunk scanned on the loading thread
  struct RawValue {
    unsigned char tag = 0;  // 0: null
    std::string_view payload;
  };
  std::vector<int> column_of_field_;  // the search column of each field, or -1
  std::vector<RawValue> raw_values_;
  std::vector<std::string> column_text_;
  std::vector<std::string_view> column_view_;
  std::vector<bool> decoded_;
};

}  // namespace av
