#include "engine/csv_export.h"

#include "common/error.h"
#include "engine/field.h"
#include "engine/file_write_stream.h"
#include "engine/mapped_file_stream.h"
#include "engine/stream.h"
#include "engine/stream_format.h"
#include "engine/tx_reader.h"
#include "engine/virtual_dataset.h"
#include "platform/env.h"

namespace av {
namespace {

// The export reads record files through a small buffer: the mapping already
// holds the bytes, the buffer only batches the reader's copies.
constexpr std::size_t kExportReadBuffer = 1024;

void AppendQuoted(std::string& line, std::string_view text, bool drop_line_breaks) {
  line += '"';
  for (char c : text) {
    if (drop_line_breaks && (c == '\r' || c == '\n')) continue;
    line += c;
    if (c == '"') line += '"';
  }
  line += '"';
}

// Keeps the views of a dataset suspended for a scope.
class ViewsSuspended {
 public:
  explicit ViewsSuspended(TVirtualDataSet& dataset) : dataset_(dataset) { dataset_.DisableViews(); }
  ~ViewsSuspended() { dataset_.EnableViews(); }
  ViewsSuspended(const ViewsSuspended&) = delete;
  ViewsSuspended& operator=(const ViewsSuspended&) = delete;

 private:
  TVirtualDataSet& dataset_;
};

}  // namespace

std::string QuoteCsvValue(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  AppendQuoted(out, text, false);
  return out;
}

void TToCSVStreamFormat::AddColumn(int field_no, std::string_view caption) {
  captions_.emplace(field_no, std::string(caption));
}

std::vector<int> TToCSVStreamFormat::ExportedFields(const TVirtualDataSet& dataset) const {
  std::vector<int> fields;
  for (int i = 0; i < dataset.FieldCount(); ++i) {
    if (captions_.empty() || captions_.count(i + 1) != 0) fields.push_back(i);
  }
  return fields;
}

void TToCSVStreamFormat::WriteHeader(const TVirtualDataSet& dataset, Stream& out) {
  line_.clear();
  bool first = true;
  for (int i : ExportedFields(dataset)) {
    if (!first) line_ += ',';
    first = false;
    const auto caption = captions_.find(i + 1);
    const bool named = caption != captions_.end() && !caption->second.empty();
    AppendQuoted(line_, named ? caption->second : dataset.Fields(i).FieldName(), false);
  }
  line_ += "\r\n";
  out.Write(line_.data(), line_.size());
}

void TToCSVStreamFormat::WriteRow(const TVirtualDataSet& dataset, Stream& out) {
  line_.clear();
  bool first = true;
  for (int i : ExportedFields(dataset)) {
    if (!first) line_ += ',';
    first = false;
    const TField& field = dataset.Fields(i);
    if (IsTextLike(field.Kind())) {
      AppendQuoted(line_, field.TextView(), true);
    } else {
      AppendQuoted(line_, field.AsString(), true);
    }
  }
  line_ += "\r\n";
  out.Write(line_.data(), line_.size());
}

std::int64_t TToCSVStreamFormat::ExportDataset(TVirtualDataSet& dataset,
                                               const std::string& file_name) {
  ViewsSuspended suspended(dataset);
  FileWriteStream out(file_name);
  std::int64_t lines = 0;
  try {
    WriteHeader(dataset, out);
    for (dataset.First(); !dataset.Eof(); dataset.Next()) {
      WriteRow(dataset, out);
      ++lines;
    }
  } catch (...) {
    dataset.First();
    throw;
  }
  dataset.First();
  out.Commit();
  return lines;
}

std::int64_t TToCSVStreamFormat::ExportRecordFile(const TVirtualDataSet& structure,
                                                  const std::string& record_file,
                                                  const std::string& csv_file) {
  // A missing file would otherwise read as an empty stream and end in a bare
  // "SReadError"; the user deserves to know which file is gone.
  if (!platform::Env::Current().FileExists(record_file)) {
    throw IoError("Datei nicht gefunden: " + record_file, 2);
  }
  TMappedFileStream records(record_file);
  FileWriteStream out(csv_file);
  const std::int64_t lines = ExportRecordStream(structure, records, out);
  out.Commit();
  return lines;
}

std::int64_t TToCSVStreamFormat::ExportRecordStream(const TVirtualDataSet& structure,
                                                    Stream& records, Stream& out) {
  TVirtualDataSet scratch;
  scratch.SetStructureFrom(structure);
  scratch.Open();
  WriteHeader(scratch, out);
  // A record file without bytes is a store without records.
  if (records.Size() == 0) return 0;

  scratch.Append();
  scratch.Post();
  TXReader reader(records, kExportReadBuffer);
  reader.ReadSignature();
  reader.ReadListBegin();
  std::int64_t lines = 0;
  scratch.SetLoadingMode(true);
  while (!reader.EndOfList()) {
    scratch.Edit();
    ReadRecordValues(reader, scratch);
    WriteRow(scratch, out);
    scratch.Cancel();
    ++lines;
  }
  reader.ReadListEnd();
  scratch.SetLoadingMode(false);
  return lines;
}

}  // namespace av
