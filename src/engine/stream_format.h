// Stream formats: how a TVirtualDataSet writes its records to a stream and
// reads them back. TCustomStreamFormat is the frame (target and working
// stream, codec buffer size, writer or reader, eight overridable steps in a
// fixed order); TBinaryStreamFormat is the record file format (see
// docs/formats.md); the scanners and the CSV export derive from them.
//
// A format object is reusable: each load or save sets the target, runs its
// steps and clears the target again. It never owns the target stream. One
// thread at a time; each worker uses its own format object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/stream.h"
#include "engine/tx_reader.h"
#include "engine/tx_writer.h"

namespace av {

class TVirtualDataSet;

class TCustomStreamFormat {
 public:
  static constexpr std::size_t kDefaultBufferSize = 16384;

  TCustomStreamFormat() = default;
  virtual ~TCustomStreamFormat();
  TCustomStreamFormat(const TCustomStreamFormat&) = delete;
  TCustomStreamFormat& operator=(const TCustomStreamFormat&) = delete;

  // The eight steps, in this order. The defaults: BeginWrite suspends the
  // dataset's views, truncates the target and creates the writer; EndWrite
  // flushes and frees it and resumes the views. BeginRead suspends the views,
  // rewinds the target, notes its size and creates the reader; EndRead frees
  // it, calls RestorePosition (the first record) and resumes the views.
  // WriteRecords writes nothing and ReadRecords reads nothing.
  virtual void SetBufferSize(std::size_t size);
  virtual void BeginWrite(TVirtualDataSet& dataset);
  virtual void WriteRecords(TVirtualDataSet& dataset);
  virtual void EndWrite(TVirtualDataSet& dataset);
  virtual void BeginRead(TVirtualDataSet& dataset);
  virtual std::int64_t ReadRecords(TVirtualDataSet& dataset);
  virtual void RestorePosition(TVirtualDataSet& dataset);
  virtual void EndRead(TVirtualDataSet& dataset);

  std::size_t BufferSize() const { return buffer_size_; }
  // Set by the dataset around a load or save; nullptr otherwise.
  Stream* TargetStream() const { return target_; }
  void SetTargetStream(Stream* stream) { target_ = stream; }
  Stream* WorkStream() const { return work_; }
  TXWriter* Writer() const { return writer_.get(); }
  TXReader* Reader() const { return reader_.get(); }
  std::int64_t StreamSize() const { return stream_size_; }

  // The bytes of a stream that holds them in memory (a MemoryStream or a
  // TMappedFileStream); false for any other stream.
  static bool DirectBytes(Stream& stream, std::string_view& bytes);

 protected:
  std::size_t buffer_size_ = kDefaultBufferSize;
  Stream* target_ = nullptr;
  Stream* work_ = nullptr;
  std::unique_ptr<TXWriter> writer_;
  std::unique_ptr<TXReader> reader_;
  std::int64_t stream_size_ = 0;
};

// The record file: "TPF0", a list of records, each a list of one integer 0
// and every field's null flag and value.
class TBinaryStreamFormat : public TCustomStreamFormat {
 public:
  // Takes sizes of kDefaultBufferSize or more; smaller ones become it.
  void SetBufferSize(std::size_t size) override;
  void BeginWrite(TVirtualDataSet& dataset) override;  // + the signature
  // Every record in the dataset's current order; the cursor ends on the last.
  void WriteRecords(TVirtualDataSet& dataset) override;
  void BeginRead(TVirtualDataSet& dataset) override;  // + the signature check
  // Appends every record of the stream in loading mode; returns their count.
  // A failure leaves the records read before it in the dataset.
  std::int64_t ReadRecords(TVirtualDataSet& dataset) override;

 protected:
  // Reads the record list from a stream held in memory, decoding values
  // straight from its bytes; falls back to the reader for anything unusual.
  std::int64_t ReadRecordsDirect(TVirtualDataSet& dataset, std::string_view bytes);
};

// Reads one record (List, then groups of an integer and every field's null
// flag and value, then EndOfList) into the dataset's record being appended or
// edited, exactly as ReadRecords does. For scanners and exporters.
void ReadRecordValues(TXReader& reader, TVirtualDataSet& dataset);

// Writes record number `record` (0-based, in the dataset's order) as
// ReadRecordValues reads it.
void WriteRecordValues(TXWriter& writer, const TVirtualDataSet& dataset, std::int64_t record);

}  // namespace av
