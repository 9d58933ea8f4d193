/*
 * Writes a dataset's records through TXWriter and reads them back through TXReader, inside the
 * frame of Begin, Records and End steps. The Begin steps suspend the views and set the working
 * stream; the End steps free the codec and resume the views even when flushing or restoring the
 * position throws. WriteRecord and ReadRecordInto mirror each other, kind by kind. For a stream
 * held in memory, reading decodes records straight from its bytes and hands any record the decoder
 * declines to the reader, repositioned so that the reader reports the same errors as a plain read.
 */
#include "engine/stream_format.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/binary_record_decoder.h"
#include "engine/fast_list.h"
#include "engine/mapped_file_stream.h"
#include "engine/record_data.h"
#include "engine/virtual_dataset.h"

namespace av {
namespace {

// Each record is List, the integer 0, then per field a null flag and, unless null, the value, then
// EndOfList. Int32 and Bool keep their own types; every other number goes out as a float.
void WriteRecord(TXWriter& writer, const TVirtualDataSet& dataset, std::int64_t record,
                 const std::vector<StorageKind>& kinds) {
  writer.WriteListBegin();
  writer.WriteInteger(0);
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const std::string_view s = dataset.StoredValue(record, static_cast<int>(i));
    // True marks a null field, and then no value follows.
    writer.WriteBoolean(s.empty());  // the null flag
    if (s.empty()) continue;
    switch (kinds[i]) {
      case StorageKind::kInt32:
        writer.WriteInteger(LoadStored<std::int32_t>(s));
        break;
      case StorageKind::kBool:
        writer.WriteBoolean(s[0] != 0);
        break;
      case StorageKind::kFloat:
      case StorageKind::kDateTime:
        writer.WriteFloat(LoadStored<double>(s));
        break;
      case StorageKind::kInt64:
        writer.WriteFloat(static_cast<double>(LoadStored<std::int64_t>(s)));
        break;
      case StorageKind::kCurrency:
        // Currency becomes a float in units: a stored 15000 writes 1.5.
        writer.WriteFloat(static_cast<double>(LoadStored<std::int64_t>(s)) / 10000.0);
        break;
      default:
        writer.WriteString(s);
        break;
    }
  }
  writer.WriteListEnd();
}

std::vector<StorageKind> KindsOf(const TVirtualDataSet& dataset) {
  std::vector<StorageKind> kinds;
  for (int i = 0; i < dataset.FieldCount(); ++i) kinds.push_back(dataset.Fields(i).Kind());
  return kinds;
}

// Groups of an integer and every field are read until EndOfList, so a record holding two groups
// ends with the second group's values in its fields.
void ReadRecordInto(TXReader& reader, TVirtualDataSet& dataset, std::string& scratch) {
  reader.ReadListBegin();
  do {
    reader.ReadInteger();  // the group's number, unused
    for (int i = 0; i < dataset.FieldCount(); ++i) {
      TField& field = dataset.Fields(i);
      // A True flag clears the field and reads no value, as WriteRecord wrote none.
      if (reader.ReadBoolean()) {
        field.Clear();
        continue;
      }
      switch (field.Kind()) {
        case StorageKind::kInt32:
          field.SetAsInteger(reader.ReadInteger());
          break;
        case StorageKind::kBool:
          field.SetAsBoolean(reader.ReadBoolean());
          break;
        case StorageKind::kFloat:
        case StorageKind::kInt64:
        case StorageKind::kCurrency:  // the field rounds to four decimals
          field.SetAsFloat(reader.ReadFloat());
          break;
        case StorageKind::kDateTime: {
          const double value = reader.ReadFloat();
          // A stored date-time of 0 is read as a null field.
          if (value == 0) {
            field.Clear();
          } else {
            field.SetAsDateTime(value);
          }
          break;
        }
        default:
          reader.ReadStringInto(scratch);
          field.SetAsString(scratch);
          break;
      }
    }
  } while (!reader.EndOfList());
  reader.ReadListEnd();
}

// Moves the reader to `position` so that its buffer refills happen at the
// same stream offsets as when it reads from the start: its errors then name
// the same stream position as they would have.
void Reposition(TXReader& reader, std::int64_t position, std::size_t buffer_size) {
  // Seeks to the buffer boundary at or below position and reads forward from it: position 40000
  // with a buffer of 16384 seeks to 32768, then reads 7232 bytes in pieces of at most 256.
  const std::int64_t block = position - position % static_cast<std::int64_t>(buffer_size);
  reader.SetPosition(block);
  char skip[256];
  for (std::int64_t left = position - block; left > 0;) {
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(left, sizeof skip));
    reader.ReadBytes(skip, n);
    left -= static_cast<std::int64_t>(n);
  }
}

}  // namespace

// --- TCustomStreamFormat -----------------------------------------------------------

TCustomStreamFormat::~TCustomStreamFormat() = default;

void TCustomStreamFormat::SetBufferSize(std::size_t size) {
  // A size of 0 becomes 1.
  buffer_size_ = std::max<std::size_t>(size, 1);
}

void TCustomStreamFormat::BeginWrite(TVirtualDataSet& dataset) {
  dataset.DisableViews();  // first: EndWrite resumes them whatever fails after
  work_ = target_;
  // Truncating before the writer is made means a shorter save leaves no tail of an older one.
  work_->SetSize(0);
  work_->SetPosition(0);
  writer_ = std::make_unique<TXWriter>(*work_, buffer_size_);
}

void TCustomStreamFormat::WriteRecords(TVirtualDataSet&) {}

void TCustomStreamFormat::EndWrite(TVirtualDataSet& dataset) {
  // The writer and working stream are detached before Flush, so both are cleared even when Flush
  // throws.
  std::unique_ptr<TXWriter> writer = std::move(writer_);
  work_ = nullptr;
  try {
    if (writer) writer->Flush();
  } catch (...) {
    dataset.EnableViews();
    throw;
  }
  dataset.EnableViews();
}

void TCustomStreamFormat::BeginRead(TVirtualDataSet& dataset) {
  dataset.DisableViews();  // first: EndRead resumes them whatever fails after
  work_ = target_;
  work_->SetPosition(0);
  // ReadRecords uses this size to skip empty streams and to check that in-memory bytes cover the
  // whole stream.
  stream_size_ = work_->Size();
  reader_ = std::make_unique<TXReader>(*work_, buffer_size_);
}

std::int64_t TCustomStreamFormat::ReadRecords(TVirtualDataSet&) {
  return 0;
}

void TCustomStreamFormat::RestorePosition(TVirtualDataSet& dataset) {
  // An inactive dataset has no cursor to move.
  if (dataset.Active()) dataset.First();
}

void TCustomStreamFormat::EndRead(TVirtualDataSet& dataset) {
  reader_.reset();
  work_ = nullptr;
  try {
    RestorePosition(dataset);
  } catch (...) {
    dataset.EnableViews();
    throw;
  }
  dataset.EnableViews();
}

bool TCustomStreamFormat::DirectBytes(Stream& stream, std::string_view& bytes) {
  if (auto* memory = dynamic_cast<MemoryStream*>(&stream)) {
    bytes = memory->Bytes();
    return true;
  }
  if (auto* mapped = dynamic_cast<TMappedFileStream*>(&stream)) {
    bytes = mapped->Bytes();
    return true;
  }
  return false;
}

// --- TBinaryStreamFormat ------------------------------------------------------------

void TBinaryStreamFormat::SetBufferSize(std::size_t size) {
  buffer_size_ = std::max(size, kDefaultBufferSize);
}

void TBinaryStreamFormat::BeginWrite(TVirtualDataSet& dataset) {
  TCustomStreamFormat::BeginWrite(dataset);
  writer_->WriteSignature();
}

void TBinaryStreamFormat::WriteRecords(TVirtualDataSet& dataset) {
  dataset.First();  // also posts a pending edit
  const std::vector<StorageKind> kinds = KindsOf(dataset);
  writer_->WriteListBegin();
  const auto count = static_cast<std::int64_t>(dataset.RecordCount());
  for (std::int64_t r = 0; r < count; ++r) WriteRecord(*writer_, dataset, r, kinds);
  writer_->WriteListEnd();
  // The cursor ends where walking the records with Next leaves it.
  dataset.Last();
}

void TBinaryStreamFormat::BeginRead(TVirtualDataSet& dataset) {
  TCustomStreamFormat::BeginRead(dataset);
  // An empty stream carries no signature; ReadRecords then returns 0.
  if (stream_size_ > 0) reader_->ReadSignature();
}

std::int64_t TBinaryStreamFormat::ReadRecords(TVirtualDataSet& dataset) {
  if (stream_size_ == 0) return 0;
  // Reserve once from the file size; the estimate is only a hint, so it is
  // kept within what the record list can hold.
  const std::size_t record_size = dataset.RecordSize();
  if (record_size > 0 && dataset.Active()) {
    // With a stream of 1,000,000 bytes and records of 100, k is 10000, so wanted is the current
    // count plus 10200, capped at kMaxListSize. The capacity is only ever raised here.
    const std::int64_t k = stream_size_ / static_cast<std::int64_t>(record_size);
    const std::int64_t wanted =
        std::min<std::int64_t>(dataset.RecordCount() + k + k / 50, TFastList<void*>::kMaxListSize);
    if (wanted > static_cast<std::int64_t>(dataset.RecordCapacity())) {
      dataset.SetRecordCapacity(wanted);
    }
  }
  const bool was_loading = dataset.LoadingMode();
  // The previous loading mode is put back on success and on failure alike.
  dataset.SetLoadingMode(true);
  std::int64_t count = 0;
  try {
    std::string_view bytes;
    // The direct path is taken only when the in-memory bytes are exactly the stream noted at
    // BeginRead.
    if (DirectBytes(*work_, bytes) && static_cast<std::int64_t>(bytes.size()) == stream_size_) {
      count = ReadRecordsDirect(dataset, bytes);
    } else {
      std::string scratch;
      reader_->ReadListBegin();
      while (!reader_->EndOfList()) {
        dataset.Append();
        ReadRecordInto(*reader_, dataset, scratch);
        dataset.Post();
        ++count;
      }
      reader_->ReadListEnd();
    }
  } catch (...) {
    // The record being read is dropped; those posted before it stay.
    if (dataset.Active()) dataset.Cancel();
    dataset.SetLoadingMode(was_loading);
    throw;
  }
  dataset.SetLoadingMode(was_loading);
  return count;
}

std::int64_t TBinaryStreamFormat::ReadRecordsDirect(TVirtualDataSet& dataset,
                                                    std::string_view bytes) {
  TXReader& reader = *reader_;
  reader.ReadListBegin();
  BinaryRecordDecoder decoder(dataset);
  std::string scratch;
  std::int64_t count = 0;
  // The reader has already consumed the signature and the list's List tag, so decoding begins at
  // its position.
  auto pos = static_cast<std::size_t>(reader.Position());
  while (true) {
    // A 0 byte where a record would start is the list's EndOfList.
    if (pos < bytes.size() && bytes[pos] == 0) {
      ++pos;  // the end of the record list
      break;
    }
    std::size_t next;
    if (decoder.Decode(bytes, pos, next)) {
      decoder.Append();
      pos = next;
      ++count;
      continue;
    }
    // Unusual or damaged: the reader takes this record, exactly as the
    // plain loop would (with the same errors).
    Reposition(reader, static_cast<std::int64_t>(pos), buffer_size_);
    if (reader.EndOfList()) {
      reader.ReadListEnd();
      pos = static_cast<std::size_t>(reader.Position());
      break;
    }
    dataset.Append();
    ReadRecordInto(reader, dataset, scratch);
    dataset.Post();
    ++count;
    // After the reader's record, the decoder gets the next record again.
    pos = static_cast<std::size_t>(reader.Position());
  }
  // The stream stands after the list, as after the plain loop.
  Reposition(reader, static_cast<std::int64_t>(pos), buffer_size_);
  return count;
}

void ReadRecordValues(TXReader& reader, TVirtualDataSet& dataset) {
  std::string scratch;
  ReadRecordInto(reader, dataset, scratch);
}

void WriteRecordValues(TXWriter& writer, const TVirtualDataSet& dataset, std::int64_t record) {
  WriteRecord(writer, dataset, record, KindsOf(dataset));
}

}  // namespace av
