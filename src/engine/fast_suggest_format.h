// TFastSuggestBinaryStreamFormat: reads a record file (in practice a
// source's "main/main.file") only to hand the text values of chosen columns
// to a word sink; it appends no record. The suggestion index collects its
// words through it.
//
// Use it through TVirtualDataSet::LoadFromStream (or LoadFromFile) with a
// dataset that has the file's field structure; the load returns 0. Each
// value is read as the loader reads it for its field's type, and every
// value read as a string whose field is marked goes to the sink as
// Windows-1252 text, in file order (a record holding several groups gives
// its fields several times). Null values give no call, and only the fields
// with index 0 to 255 can be marked. A stream held in memory (a
// TMappedFileStream or a MemoryStream) is parsed straight from its bytes;
// any other stream through the reader, with the same calls.
//
// A damaged file fails with the reader's EReadError; the calls made before
// the failure stand. One thread at a time; each job has its own format.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/stream_format.h"

namespace av {

class TFastSuggestBinaryStreamFormat : public TBinaryStreamFormat {
 public:
  // Receives one text value; the view is valid during the call only.
  using WordSink = std::function<void(std::string_view text)>;

  // Comma list of the field names whose values go to the sink (the setup's
  // "FindCols"); runs of blanks count as one, names are compared ignoring
  // case. Empty: the load reads nothing.
  void SetSearchColumns(std::string columns) { search_columns_ = std::move(columns); }
  const std::string& SearchColumns() const { return search_columns_; }
  void SetWordSink(WordSink sink) { sink_ = std::move(sink); }

  std::int64_t ReadRecords(TVirtualDataSet& dataset) override;

 private:
  // Reads the record at the reader's position the loader's way.
  void ReadRecordLiteral(const TVirtualDataSet& dataset, std::string& scratch);
  std::int64_t ReadDirect(const TVirtualDataSet& dataset, std::string_view bytes);

  std::string search_columns_;
  WordSink sink_;
  std::bitset<256> marked_;
};

}  // namespace av
