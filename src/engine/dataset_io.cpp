// Loading and saving a TVirtualDataSet: record files through a stream format,
// and the structure file ("csv.struct": one line per field, three quoted
// values name, type code, size, each line ended by CR LF).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/error.h"
#include "common/number_format.h"
#include "engine/csv_reader.h"
#include "engine/dataset_messages.h"
#include "engine/file_write_stream.h"
#include "engine/mapped_file_stream.h"
#include "engine/stream_format.h"
#include "engine/virtual_dataset.h"
#include "platform/env.h"

namespace av {
namespace {

// Another process may hold a record file for a moment.
constexpr int kFileAttempts = 10;
constexpr int kFileRetryMs = 100;

// Clears the format's target however the load or save ends.
class TargetScope {
 public:
  TargetScope(TCustomStreamFormat& format, Stream& stream) : format_(format) {
    format_.SetTargetStream(&stream);
  }
  ~TargetScope() { format_.SetTargetStream(nullptr); }
  TargetScope(const TargetScope&) = delete;
  TargetScope& operator=(const TargetScope&) = delete;

 private:
  TCustomStreamFormat& format_;
};

int ReadDecimal(const TCSVReader& reader, int field) {
  if (field >= reader.FieldCount()) return 0;
  std::int64_t value;
  if (!TryTextToInt(reader.GetField(field), value)) return 0;
  return static_cast<int>(value);
}

}  // namespace

void TVirtualDataSet::SaveToFile(const std::string& file_name, TCustomStreamFormat& format) {
  CheckActive();
  platform::Env& env = platform::Env::Current();
  std::unique_ptr<FileWriteStream> out;
  std::optional<IoError> failure;
  for (int attempt = 0; attempt < kFileAttempts && !out; ++attempt) {
    if (attempt > 0) env.SleepMs(kFileRetryMs);
    try {
      out = std::make_unique<FileWriteStream>(file_name);
    } catch (const IoError& e) {
      failure = e;
    }
  }
  // Losing a save silently would lose the user's data: say so.
  if (!out) throw *failure;
  SaveToStream(*out, format);
  out->Commit();
}

void TVirtualDataSet::SaveToStream(Stream& stream, TCustomStreamFormat& format) {
  CheckActive();
  TargetScope target(format, stream);
  try {
    format.BeginWrite(*this);
    format.WriteRecords(*this);
  } catch (...) {
    try {
      format.EndWrite(*this);
    } catch (...) {
      // The first failure is the one to report.
    }
    throw;
  }
  format.EndWrite(*this);
}

std::int64_t TVirtualDataSet::LoadFromFile(const std::string& file_name,
                                           TCustomStreamFormat& format) {
  // The mapped stream retries by itself; a file it cannot open is empty.
  TMappedFileStream stream(file_name);
  return LoadFromStream(stream, format);
}

std::int64_t TVirtualDataSet::LoadFromStream(Stream& stream, TCustomStreamFormat& format) {
  stream.SetPosition(0);
  TargetScope target(format, stream);
  std::int64_t count = 0;
  try {
    format.BeginRead(*this);
    count = format.ReadRecords(*this);
  } catch (...) {
    try {
      format.EndRead(*this);
    } catch (...) {
      // The first failure is the one to report.
    }
    throw;
  }
  format.EndRead(*this);
  return count;
}

void TVirtualDataSet::SaveStructure(Stream& stream) const {
  std::string text;
  for (const FieldDef& def : field_defs_) {
    text += '"';
    // Doubled, so that a name holding a quote (an inch mark) reads back as
    // it was instead of ending the value early and garbling the structure.
    for (char c : def.name) {
      if (c == '"') text += '"';
      text += c;
    }
    text += "\",\"";
    text += std::to_string(static_cast<int>(def.type));
    text += "\",\"";
    text += std::to_string(static_cast<std::uint16_t>(def.size));
    text += "\"\r\n";
  }
  stream.Write(text.data(), text.size());
  stream.SetPosition(0);
}

void TVirtualDataSet::LoadStructure(Stream& stream, bool open) {
  TCSVReader reader(stream, ',');
  Close();
  field_defs_.clear();
  for (reader.First(); !reader.Eof(); reader.Next()) {
    const std::string name = reader.FieldCount() > 0 ? reader.GetField(0) : std::string();
    const int type = ReadDecimal(reader, 1);
    const int size = ReadDecimal(reader, 2);
    if (name == "ID" && size == 0) {
      // The record number column of older stores, whatever type it names.
      AddFieldDef(name, FieldType::kInteger, 0);
    } else {
      AddFieldDef(name, static_cast<FieldType>(type), static_cast<std::uint16_t>(size));
    }
  }
  if (open) Open();
}

bool TVirtualDataSet::LoadStructure(const std::string& file_name, bool open) {
  platform::Env& env = platform::Env::Current();
  std::optional<std::string> text;
  for (int attempt = 0; attempt < kFileAttempts && !text; ++attempt) {
    if (attempt > 0) env.SleepMs(kFileRetryMs);
    try {
      text = env.ReadFile(file_name);
    } catch (const IoError&) {
      // A missing file will not appear by waiting for it.
      bool missing = false;
      try {
        missing = env.Kind(file_name) == platform::EntryKind::kMissing;
      } catch (const Exception&) {
      }
      if (missing) return false;
    }
  }
  if (!text) return false;
  MemoryStream stream(std::move(*text));
  LoadStructure(stream, open);
  return true;
}

}  // namespace av
