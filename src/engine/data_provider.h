// TDataProvider: the records of an open TVirtualDataSet: the record layout
// made from the field definitions, the arena holding the record blocks, the
// record list in record order and the source of record ids. The dataset owns
// it from Open to Close and keeps the cursor and the edit state itself.
// One thread at a time, like its dataset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/fast_list.h"
#include "engine/record_data.h"

namespace av {

class TDataProvider {
 public:
  explicit TDataProvider(std::vector<FieldSlot> layout) : layout_(std::move(layout)) {}
  TDataProvider(const TDataProvider&) = delete;
  TDataProvider& operator=(const TDataProvider&) = delete;

  const std::vector<FieldSlot>& Layout() const { return layout_; }
  int FieldCount() const { return static_cast<int>(layout_.size()); }

  std::size_t Count() const { return records_.Count(); }
  TFastList<TRecordData*>& Records() { return records_; }
  const TFastList<TRecordData*>& Records() const { return records_; }
  std::string_view Value(std::size_t record, int field) const {
    return records_[record]->Value(FieldCount(), field);
  }

  // A new block for normalized values (one per field), not yet in the list.
  TRecordData* Build(std::span<const std::string_view> values, std::uint32_t record_id,
                     std::uint8_t status) {
    std::size_t bytes = 0;
    for (const std::string_view v : values) bytes += v.size();
    void* memory = arena_.Allocate(RecordBlockSize(FieldCount(), bytes));
    return BuildRecord(memory, values, record_id, status);
  }
  std::uint32_t NewRecordId() { return ids_.Next(); }

  // For loaders that write values in place: a block with room for
  // `max_data_bytes` of values, then FinishBlock with the bytes used.
  TRecordData* StartBlock(std::size_t max_data_bytes) {
    return static_cast<TRecordData*>(
        arena_.Allocate(RecordBlockSize(FieldCount(), max_data_bytes)));
  }
  void FinishBlock(TRecordData* record, std::size_t max_data_bytes, std::size_t data_bytes) {
    arena_.Shrink(record, RecordBlockSize(FieldCount(), max_data_bytes),
                  RecordBlockSize(FieldCount(), data_bytes));
  }

  // Drops every record and the arena.
  void Clear() {
    records_.Clear();
    arena_.Clear();
  }
  std::size_t MemoryUsage() const {
    return arena_.BytesReserved() + records_.Capacity() * sizeof(TRecordData*);
  }

 private:
  std::vector<FieldSlot> layout_;
  RecordArena arena_;
  TFastList<TRecordData*> records_;
  RecordIdSource ids_;
};

}  // namespace av
