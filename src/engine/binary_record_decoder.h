// The fast path of loading a record file held in memory: parses one record
// straight from the bytes and then writes its values into the dataset's
// record arena in place, without a reader, a heap string per value or a call
// per field. Texts are copied once, from the file's bytes to the record.
//
// It takes only what a record normally looks like (one group, the tags our
// writer uses and their lossless relatives) and answers false for anything
// else, damaged or merely unusual; the caller then reads that record with
// the TXReader, which produces the same values or the exact error. The
// values it stores equal what the reader path stores through the fields.
//
// Used by TBinaryStreamFormat on the loading thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/field_types.h"
#include "engine/record_data.h"

namespace av {

class TVirtualDataSet;

class BinaryRecordDecoder {
 public:
  // For the layout of an open dataset, which it appends to.
  explicit BinaryRecordDecoder(TVirtualDataSet& dataset);

  // Parses the record starting at bytes[pos] (its List tag) without
  // changing anything. On success `next` is the offset after the record's
  // closing tag and Append may follow.
  bool Decode(std::string_view bytes, std::size_t pos, std::size_t& next);
  // Appends the record parsed last as a posted new record; the bytes given
  // to Decode must still live.
  void Append();

 private:
  enum class Source : std::uint8_t { kNull, kBytes, kUtf8, kNumber };
  struct Slot {
    FieldType type;
    FieldSlot slot;
  };
  struct Value {
    Source source;
    std::string_view bytes;  // kBytes, kUtf8: the payload in the file
    std::array<char, 8> number;
    std::uint8_t number_size;
  };
  bool DecodeValue(const Slot& slot, Value& value, std::string_view bytes, std::size_t& p);
  bool DecodeNumber(const Slot& slot, Value& value, unsigned char tag, std::string_view bytes,
                    std::size_t& p);
  // Writes a value at `out` and returns its stored length.
  std::size_t Store(const Slot& slot, const Value& value, char* out);

  TVirtualDataSet& dataset_;
  std::vector<Slot> slots_;
  std::vector<Value> values_;
  const char* end_ = nullptr;  // the end of the bytes being decoded
  std::size_t max_data_ = 0;   // room the values of the parsed record may need
  std::string scratch_;        // one decoded run of UTF-8
};

}  // namespace av
