/*
 * Reads a record file only to pass the text values of marked fields to a word sink, without
 * keeping records. ReadRecords turns the column list into the `marked_` bitset and opens the
 * record list. It then parses straight from the stream's in-memory bytes with ReadDirect, or, when
 * the bytes are not the whole stream, reads each record through the reader with ReadRecordLiteral.
 * ReadDirect hands any record that ParseRecord reports as kNotUsual back to the reader by
 * repositioning it, then continues from the reader's new position. Both paths send the same values
 * in file order and leave the reader after the list end.
 */
#include "engine/fast_suggest_format.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/code_page.h"
#include "engine/record_bytes.h"
#include "engine/scan_lists.h"
#include "engine/tx_reader.h"
#include "engine/utf8_lenient.h"
#include "engine/virtual_dataset.h"

namespace av {
namespace {

using record_bytes::ValueClass;

// DecodeUtf8LenientToAnsi for the texts a catalog holds, several times
// faster: ASCII eight bytes at a time, and the two-byte forms of U+0080 to
// U+00FF. Answers false, with `out` unspecified, for anything else; the
// caller then decodes with DecodeUtf8LenientToAnsi, which gives the same
// text for everything taken here.
bool DecodeLatinUtf8(std::string_view bytes, std::string& out) {
  // Maps each code unit 0x80 to 0xFF to its Windows-1252 byte. From 0xA0 the unit is its own byte;
  // below that, CodePointToAnsi decides, and a negative answer becomes '?'.
  static const std::array<char, 128> kHigh = [] {
    std::array<char, 128> t{};
    for (int unit = 0x80; unit < 0x100; ++unit) {
      const int ansi = unit >= 0xA0 ? unit : CodePointToAnsi(static_cast<char32_t>(unit));
      t[static_cast<std::size_t>(unit - 0x80)] = ansi < 0 ? '?' : static_cast<char>(ansi);
    }
    return t;
  }();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  out.resize(n);
  char* target = out.data();
  std::size_t i = 0;
  std::size_t k = 0;
  while (i < n) {
    std::uint64_t eight;
    // Eight bytes with no high bit set are all ASCII and are copied in one step. The comma
    // operator loads the word before it is tested.
    if (n - i >= 8 && (std::memcpy(&eight, p + i, 8), (eight & 0x8080808080808080ull) == 0)) {
      std::memcpy(target + k, p + i, 8);
      i += 8;
      k += 8;
      continue;
    }
    const unsigned char lead = p[i];
    if (lead < 0x80) {
      target[k++] = static_cast<char>(lead);
      ++i;
    } else if ((lead == 0xC2 || lead == 0xC3) && i + 1 < n && (p[i + 1] & 0xC0) == 0x80) {
      const unsigned unit = ((lead & 0x3Fu) << 6) | (p[i + 1] & 0x3Fu);
      target[k++] = kHigh[unit - 0x80];
      i += 2;
    } else {
      // Three- and four-byte forms, stray continuation bytes and a lead cut off at the end all
      // land here.
      return false;
    }
  }
  // The output is never longer than the input, so `out` was sized to n up front and is trimmed
  // here; for example, two input bytes C3 A9 leave one character.
  out.resize(k);
  return true;
}

// One value class per field, in field order, so that index i matches the field numbers that
// ParseRecord passes to its callback.
std::vector<ValueClass> ClassesOf(const TVirtualDataSet& dataset) {
  std::vector<ValueClass> classes;
  for (const FieldDef& def : dataset.FieldDefs()) {
    classes.push_back(record_bytes::ClassOf(StorageKindOf(def.type)));
  }
  return classes;
}

}  // namespace

// The bitset is reset on every load; field indexes of 256 and above cannot be marked and are
// dropped.
std::int64_t TFastSuggestBinaryStreamFormat::ReadRecords(TVirtualDataSet& dataset) {
  if (stream_size_ == 0) return 0;
  const std::vector<std::string> columns = SplitScanList(search_columns_);
  if (columns.empty()) return 0;
  marked_.reset();
  for (const int index : MatchFieldIndexes(dataset.FieldDefs(), columns)) {
    if (index < 256) marked_.set(static_cast<std::size_t>(index));
  }

  // The list's opening is consumed before either path. The direct path starts at the reader's
  // position and is taken only when the mapped bytes are exactly the stream's size.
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

// Each group starts with an integer, then holds one flag per field; a true flag skips the value,
// otherwise a value of the field's class follows. Groups repeat until the record's list ends.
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
          // The size check keeps fields past 255, which can never be marked, from indexing the
          // bitset.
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
    // Texts are only collected during the parse and sent after it succeeds. A record that turns
    // out unusual is sent instead by ReadRecordLiteral, so no value reaches the sink twice.
    const std::size_t end = record_bytes::ParseRecord(
        bytes, pos, classes.data(), field_count,
        [&](int field, unsigned char tag, std::string_view payload) {
          // Tag 0 is a null and gives no call; only marked fields of the string class are kept.
          if (tag != 0 && field < 256 && marked_[static_cast<std::size_t>(field)] &&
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
        // UTF-8 payloads are decoded to Windows-1252; payloads under any other tag go to the sink
        // as their stored bytes.
        if (text.tag == static_cast<unsigned char>(ValueType::kUtf8String)) {
          if (!DecodeLatinUtf8(text.payload, decoded)) {
            DecodeUtf8LenientToAnsi(text.payload, decoded);  // malformed: empty, as the reader
          }
          sink_(decoded);
        } else {
          sink_(text.payload);
        }
      }
    }
    // The next record begins one byte past the position ParseRecord answered.
    pos = end + 1;
  }
  // The stream stands after the list, as after the plain loop.
  record_bytes::RepositionReader(*reader_, 0, static_cast<std::int64_t>(pos), buffer_size_);
  reader_->ReadListEnd();
  return 0;
}

}  // namespace av
