// Loads arbitrary bytes as a record file into a dataset of mixed field types.
// Failing with the reader's error is the expected outcome; a crash, a hang,
// unbounded memory, or any of these disagreements is a finding:
//  - loading straight from memory (the fast path) and through the reader
//    alone must give the same records and the same error;
//  - what was loaded must save and load again to the same values;
//  - sorting and searching the loaded records must stay in bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/error.h"
#include "engine/stream.h"
#include "engine/stream_format.h"
#include "engine/virtual_dataset.h"

namespace {

// A stream that does not hand out its bytes, so loading uses the reader.
class PlainStream : public av::Stream {
 public:
  explicit PlainStream(std::string bytes) : inner_(std::move(bytes)) {}
  std::size_t Read(void* buffer, std::size_t count) override { return inner_.Read(buffer, count); }
  void Write(const void* buffer, std::size_t count) override { inner_.Write(buffer, count); }
  std::int64_t Seek(std::int64_t offset, av::SeekOrigin origin) override {
    return inner_.Seek(offset, origin);
  }

 private:
  av::MemoryStream inner_;
};

void Define(av::TVirtualDataSet& ds) {
  ds.AddFieldDef("Nr", av::FieldType::kInteger);
  ds.AddFieldDef("Text", av::FieldType::kString, 20);
  ds.AddFieldDef("Preis", av::FieldType::kCurrency);
  ds.AddFieldDef("Tag", av::FieldType::kDate);
  ds.AddFieldDef("Aktiv", av::FieldType::kBoolean);
  ds.AddFieldDef("Lang", av::FieldType::kMemo);
  ds.AddFieldDef("Klein", av::FieldType::kSmallint);
  ds.AddFieldDef("Wert", av::FieldType::kFloat);
  ds.Open();
}

std::string Load(av::TVirtualDataSet& ds, av::Stream& stream) {
  av::TBinaryStreamFormat format;
  try {
    ds.LoadFromStream(stream, format);
  } catch (const av::Exception& e) {
    return e.what();
  }
  return "";
}

// Every stored value of every record, in order. For the comparison after a
// save, values the file format cannot carry exactly are leveled: a
// currency beyond 2^53 ten-thousandths (it travels as a double) and the
// date 0 (which reads back as null).
std::vector<std::string> Dump(const av::TVirtualDataSet& ds, bool level = false) {
  std::vector<std::string> out;
  for (std::int64_t r = 0; r < ds.RecordCount(); ++r) {
    for (int f = 0; f < ds.FieldCount(); ++f) {
      std::string value(ds.StoredValue(r, f));
      if (level && f == 2 && value.size() == 8) {
        std::int64_t units;
        std::memcpy(&units, value.data(), 8);
        if (units > (std::int64_t{1} << 53) || units < -(std::int64_t{1} << 53)) value = "big";
      }
      if (level && f == 3 && value.size() == 8) {
        double date;
        std::memcpy(&date, value.data(), 8);
        if (date == 0) value.clear();
      }
      out.push_back(std::move(value));
    }
  }
  return out;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  av::TVirtualDataSet direct;
  av::TVirtualDataSet through_reader;
  Define(direct);
  Define(through_reader);
  av::MemoryStream memory(bytes);
  PlainStream plain(bytes);
  const std::string direct_error = Load(direct, memory);
  const std::string reader_error = Load(through_reader, plain);
  Check(direct_error == reader_error);
  const std::vector<std::string> values = Dump(direct);
  Check(values == Dump(through_reader));

  // What loaded saves and loads back to the same values.
  av::MemoryStream saved;
  av::TBinaryStreamFormat format;
  direct.SaveToStream(saved, format);
  av::TVirtualDataSet again;
  Define(again);
  Check(Load(again, saved).empty());
  Check(Dump(again, true) == Dump(direct, true));

  // Sorting and searching whatever came in.
  direct.SortByField("Text", 1, true);
  direct.SortByField("Preis", 2, false);
  direct.SortByField("Wert", 1, false);
  Check(direct.RecordCount() == again.RecordCount());
  try {
    direct.Locate("*", "a,1", av::LocateOptions{true, true});
  } catch (const av::Exception&) {
  }
  return 0;
}
