#include "engine/csv_export.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "common/error.h"
#include "engine/field.h"
#include "engine/file_write_stream.h"
#include "engine/mapped_file_stream.h"
#include "engine/stream.h"
#include "engine/stream_format.h"
#include "engine/tx_reader.h"
#include "engine/utf8_lenient.h"
#include "engine/virtual_dataset.h"
#include "platform/env.h"

namespace av {
namespace {

// The export reads record files through a small buffer: the mapping already
// holds the bytes, the buffer only batches the reader's copies.
constexpr std::size_t kExportReadBuffer = 1024;

// Whether any of the 8 bytes of `word` is a quote, CR or LF.
inline bool HasSpecialByte(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  auto has_byte = [](std::uint64_t x, unsigned char b) {
    const std::uint64_t y = x ^ (kOnes * b);
    return ((y - kOnes) & ~y & kHighs) != 0;
  };
  return has_byte(word, '"') || has_byte(word, '\r') || has_byte(word, '\n');
}

void AppendQuoted(std::string& line, std::string_view text, bool drop_line_breaks) {
  // Copies runs of ordinary bytes in one go, skipping 8 bytes at a time where
  // none needs care: the export's hot loop.
  line += '"';
  const char* run = text.data();
  const char* const end = run + text.size();
  const char* p = run;
  while (p < end) {
    if (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      if (!HasSpecialByte(word)) {
        p += 8;
        continue;
      }
    }
    const char c = *p;
    if (c == '"') {
      line.append(run, static_cast<std::size_t>(p + 1 - run));
      line += '"';
      run = p + 1;
    } else if (drop_line_breaks && (c == '\r' || c == '\n')) {
      line.append(run, static_cast<std::size_t>(p - run));
      run = p + 1;
    }
    ++p;
  }
  line.append(run, static_cast<std::size_t>(end - run));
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

namespace {

// Reads a little-endian 32-bit length.
std::uint32_t Length32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Parses one record of a text-only structure straight from the file's bytes:
// List, the group number, every field's null flag and string, EndOfList.
// Answers false for anything else (several groups, other tags, damage): the
// reader then takes that record and gives the same values or the exact error.
bool ParseTextRecord(std::string_view bytes, std::size_t& pos, int field_count,
                     std::vector<std::string_view>& raw, std::vector<bool>& utf8) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t p = pos;
  if (p + 2 > n || b[p] != 0x01) return false;
  ++p;
  switch (b[p]) {  // the group number; its value is ignored
    case 0x02:
      p += 2;
      break;
    case 0x03:
      p += 3;
      break;
    case 0x04:
      p += 5;
      break;
    default:
      return false;
  }
  for (int f = 0; f < field_count; ++f) {
    if (p >= n) return false;
    if (b[p] == 0x09) {
      raw[static_cast<std::size_t>(f)] = {};
      utf8[static_cast<std::size_t>(f)] = false;
      ++p;
      continue;
    }
    if (b[p] != 0x08 || p + 2 > n) return false;
    ++p;
    const unsigned char tag = b[p++];
    std::size_t length;
    if (tag == 0x06) {
      if (p + 1 > n) return false;
      length = b[p++];
    } else if (tag == 0x0C || tag == 0x14) {
      if (p + 4 > n) return false;
      length = Length32(b + p);
      p += 4;
    } else {
      return false;
    }
    if (length > n - p) return false;
    raw[static_cast<std::size_t>(f)] = bytes.substr(p, length);
    utf8[static_cast<std::size_t>(f)] = tag == 0x14;
    p += length;
  }
  if (p >= n || b[p] != 0x00) return false;
  pos = p + 1;
  return true;
}

}  // namespace

void TToCSVStreamFormat::WriteDecodedRow(const TVirtualDataSet& dataset, Stream& out) {
  line_.clear();
  bool first = true;
  for (int i : exported_) {
    if (!first) line_ += ',';
    first = false;
    std::string_view value = raw_[static_cast<std::size_t>(i)];
    if (raw_utf8_[static_cast<std::size_t>(i)]) {
      // Text that is not valid UTF-8 reads as empty, as the reader gives it.
      if (!DecodeUtf8LenientToAnsi(value, decoded_)) decoded_.clear();
      value = decoded_;
    }
    AppendQuoted(line_, dataset.NormalizeStored(i, value), true);
  }
  line_ += "\r\n";
  out.Write(line_.data(), line_.size());
}

void TToCSVStreamFormat::WriteHeader(const TVirtualDataSet& dataset, Stream& out) {
  line_.clear();
  bool first = true;
  exported_ = ExportedFields(dataset);
  exported_for_ = &dataset;
  for (int i : exported_) {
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
  if (exported_for_ != &dataset) {
    exported_ = ExportedFields(dataset);
    exported_for_ = &dataset;
  }
  line_.clear();
  bool first = true;
  for (int i : exported_) {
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
  std::int64_t lines = 0;
  try {
    lines = ExportRecordStream(structure, records, out);
  } catch (const EReadError&) {
    // A damaged record file still gives the user every line before the damage.
    out.Commit();
    throw;
  }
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

  // Records of a text-only structure held in memory are parsed straight from
  // the bytes; the reader takes over for any record that looks unusual.
  std::string_view bytes;
  bool direct = TCustomStreamFormat::DirectBytes(records, bytes);
  for (int i = 0; direct && i < scratch.FieldCount(); ++i) {
    direct = scratch.Fields(i).Kind() == StorageKind::kText;
  }
  const int field_count = scratch.FieldCount();
  raw_.assign(static_cast<std::size_t>(field_count), {});
  raw_utf8_.assign(static_cast<std::size_t>(field_count), false);

  std::int64_t lines = 0;
  scratch.SetLoadingMode(true);
  std::size_t pos = static_cast<std::size_t>(reader.Position());
  bool reader_in_step = true;  // the reader stands where the next record starts
  while (true) {
    if (direct && pos < bytes.size() && bytes[pos] != 0 &&
        ParseTextRecord(bytes, pos, field_count, raw_, raw_utf8_)) {
      WriteDecodedRow(scratch, out);
      ++lines;
      reader_in_step = false;
      continue;
    }
    if (!reader_in_step) {
      // Put the reader where the sequential reading would stand, its buffer
      // filled from the same boundaries, so that errors read the same.
      const std::int64_t aligned = static_cast<std::int64_t>(pos - pos % kExportReadBuffer);
      reader.SetPosition(aligned);
      std::array<char, kExportReadBuffer> skip;
      reader.ReadBytes(skip.data(), pos - static_cast<std::size_t>(aligned));
      reader_in_step = true;
    }
    if (reader.EndOfList()) break;
    scratch.Edit();
    ReadRecordValues(reader, scratch);
    WriteRow(scratch, out);
    scratch.Cancel();
    ++lines;
    pos = static_cast<std::size_t>(reader.Position());
  }
  reader.ReadListEnd();
  scratch.SetLoadingMode(false);
  return lines;
}

}  // namespace av
