// TToCSVStreamFormat: articles out to CSV, either the records of a dataset
// (the grid's current view) or every record of a record file, streamed from
// disk with one record in memory at a time. QuoteCsvValue is the quoting rule
// shared with the row copy of the grid.
//
// Output: separator ",", every value in double quotes with inner quotes
// doubled, CR and LF removed from values, lines ended by CR LF, the
// dataset's Windows-1252 text, no byte-order mark; the header line first;
// fields in dataset order whatever order the columns were added in.
//
// One thread at a time (the dataset's thread).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace av {

class Stream;
class TVirtualDataSet;

// A double quote, the text with every double quote doubled, a double quote.
std::string QuoteCsvValue(std::string_view text);

class TToCSVStreamFormat {
 public:
  // Selects the field with that 1-based number under caption; a second call
  // for the same number keeps the first caption. Without any call, every
  // field is exported under its name.
  void AddColumn(int field_no, std::string_view caption);

  void WriteHeader(const TVirtualDataSet& dataset, Stream& out);
  // One line for the dataset's current record.
  void WriteRow(const TVirtualDataSet& dataset, Stream& out);

  // Writes the dataset's records from first to last into a new file (replaced
  // only once it is complete); returns the number of record lines. The
  // dataset ends on its first record.
  std::int64_t ExportDataset(TVirtualDataSet& dataset, const std::string& file_name);
  // Exports the record file with the structure of `structure`, streaming.
  // A missing record file throws IoError; an empty one gives the header only.
  // A damaged one throws EReadError after the lines before the damage are in
  // the CSV file.
  std::int64_t ExportRecordFile(const TVirtualDataSet& structure, const std::string& record_file,
                                const std::string& csv_file);
  // The same from a record stream into any output stream. Lines written
  // before a read error stay in `out`.
  std::int64_t ExportRecordStream(const TVirtualDataSet& structure, Stream& records, Stream& out);

 private:
  // Indices (0-based) of the exported fields, in dataset order.
  std::vector<int> ExportedFields(const TVirtualDataSet& dataset) const;
  // Writes the row of a record parsed straight from a record file's bytes.
  void WriteDecodedRow(const TVirtualDataSet& dataset, Stream& out);

  std::map<int, std::string> captions_;  // field number -> caption
  std::string line_;                     // reused for every row
  std::vector<int> exported_;            // ExportedFields of the dataset being written
  const TVirtualDataSet* exported_for_ = nullptr;
  std::vector<std::string_view> raw_;  // values of the record parsed last
  std::vector<bool> raw_utf8_;
  std::string decoded_;
};

}  // namespace av
