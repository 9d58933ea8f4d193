#include "engine/fast_suggest_format.h"

#include <vector>

#include "engine/record_bytes.h"
#include "engine/scan_lists.h"
#include "engine/tx_reader.h"
#include "engine/utf8_lenient.h"
#include "engine/virtual_dataset.h"

namespace av {
namespace {

using record_bytes::ValueClass;

std::vector<ValueClass> ClassesOf(const TVirtualDataSet& dataset) {
  std::vector<ValueClass> classes;
  for (const FieldDef& def : dataset.FieldDefs()) {
    classes.push_back(record_bytes::ClassOf(StorageKindOf(def.type)));
  }
  return classes;
}

}  // namespace

std::int64_t TFastSuggestBinaryStreamFormat::ReadRecords(TVirtualDataSet& dataset) {
  if (stream_size_ == 0) return 0;
  const std::vector<std::string> columns = SplitScanList(search_columns_);
  if (columns.empty()) return 0;
  marked_.reset();
  for (const int index : MatchFieldIndexes(dataset.FieldDefs(), columns)) {
    if (index < 256) marked_.set(static_cast<std::size_t>(index));
  }

  reader_->ReadListBegin();
  std::string_view bytes;
  if (DirectBytes(*work_, bytes) && static_cast<std::int64_t>(bytes.size()) == stream_size_) {
    return ReadDirect(dataset, bytes);
  }
  std::string scratch;
  while (!reader_->EndOfList()) ReadRecordLiteral(dataset, scratch);
  reader_->ReadListEnd();
  return 0;
}

void TFastSuggestBinaryStreamFormat::ReadRecordLiteral(const TVirtualDataSet& dataset,
                                                       std::string& scratch) {
  const std::vector<FieldDef>& defs = dataset.FieldDefs();
  TXReader& reader = *reader_;
  reader.ReadListBegin();
  do {
    reader.ReadInteger();
    for (std::size_t i = 0; i < defs.size(); ++i) {
      if (reader.ReadBoolean()) continue;
      switch (record_bytes::ClassOf(StorageKindOf(defs[i].type))) {
        case ValueClass::kInteger:
          reader.ReadInteger();
          break;
        case ValueClass::kBoolean:
          reader.ReadBoolean();
          break;
        case ValueClass::kFloat:
          reader.ReadFloat();
          break;
        case ValueClass::kString:
          reader.ReadStringInto(scratch);
          if (i < marked_.size() && marked_[i] && sink_) sink_(scratch);
          break;
      }
    }
  } while (!reader.EndOfList());
  reader.ReadListEnd();
}

std::int64_t TFastSuggestBinaryStreamFormat::ReadDirect(const TVirtualDataSet& dataset,
                                                        std::string_view bytes) {
  const std::vector<ValueClass> classes = ClassesOf(dataset);
  const int field_count = static_cast<int>(classes.size());
  struct Text {
    unsigned char tag;
    std::string_view payload;
  };
  std::vector<Text> texts;  // the marked values of one record, sent once it parsed
  std::string decoded;
  auto pos = static_cast<std::size_t>(reader_->Position());
  for (;;) {
    if (pos < bytes.size() && bytes[pos] == 0) break;  // the end of the record list
    texts.clear();
    const std::size_t end = record_bytes::ParseRecord(
        bytes, pos, classes.data(), field_count,
        [&](int field, unsigned char tag, std::string_view payload) {
          if (field < 256 && marked_[static_cast<std::size_t>(field)] &&
              classes[static_cast<std::size_t>(field)] == ValueClass::kString) {
            texts.push_back({tag, payload});
          }
        });
    if (end == record_bytes::kNotUsual) {
      // The reader takes this record, from the state it would be in had it
      // read everything before (the first refill was at offset 0).
      record_bytes::RepositionReader(*reader_, 0, static_cast<std::int64_t>(pos), buffer_size_);
      if (reader_->EndOfList()) break;
      ReadRecordLiteral(dataset, decoded);
      pos = static_cast<std::size_t>(reader_->Position());
      continue;
    }
    if (sink_) {
      for (const Text& text : texts) {
        if (text.tag == static_cast<unsigned char>(ValueType::kUtf8String)) {
          DecodeUtf8LenientToAnsi(text.payload, decoded);  // malformed: empty, as the reader
          sink_(decoded);
        } else {
          sink_(text.payload);
        }
      }
    }
    pos = end + 1;
  }
  // The stream stands after the list, as after the plain loop.
  record_bytes::RepositionReader(*reader_, 0, static_cast<std::int64_t>(pos), buffer_size_);
  reader_->ReadListEnd();
  return 0;
}

}  // namespace av
