// The dataset's heavy operations on a generated catalog, each measured
// against reading the same record file with plain read() calls, so that the
// figures mean the same on any machine:
//   PlainRead       the baseline: the record file read with read() into one
//                   reused 1 MB buffer (page cache to processor cache)
//   PlainReadWhole  the file read into a fresh buffer of its size: what
//                   bringing its bytes into new memory costs at least
//   SaveToFile      writing the record file (x_read: times the plain read),
//                   through a temporary file that is synced and renamed
//   LoadFromFile    loading it into a fresh dataset (x_read, x_read_whole;
//                   mem_x_file: the dataset's arena and record list against
//                   the file size)
//   SortByText      sorting by the first short text with the natural order
//   StdSortBaseline the same keys as std::string sorted with operator<
//   ExportRecordFile the record file streamed to a CSV file (x_read)
//   ExportToMemory  the same conversion into memory, without the file write
// The argument is the record count: 1,000,000 (a record file of about
// 400 MB) and 100,000 for a quick run (--benchmark_filter=/100000/).
// Files live in a temporary folder that is removed at exit.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "catalog_generator.h"
#include "engine/csv_export.h"
#include "engine/mapped_file_stream.h"
#include "engine/stream_format.h"
#include "engine/virtual_dataset.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A generated catalog and its record file, made once per record count.
class Catalog {
 public:
  explicit Catalog(std::size_t records) {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/av-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
    file_ = folder_ + "/main.file";
    av::bench::FillCatalog(dataset_, records);
    av::TBinaryStreamFormat format;
    dataset_.SaveToFile(file_, format);
    file_size_ = static_cast<std::int64_t>(std::filesystem::file_size(file_));
  }
  ~Catalog() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  av::TVirtualDataSet& dataset() { return dataset_; }
  const std::string& file() const { return file_; }
  std::string scratch_file() const { return folder_ + "/saved.file"; }
  std::int64_t file_size() const { return file_size_; }

 private:
  std::string folder_;
  std::string file_;
  std::int64_t file_size_ = 0;
  av::TVirtualDataSet dataset_;
};

// Made on first use and kept for every benchmark of that size; the files go
// when the program ends.
Catalog& GetCatalog(std::size_t records) {
  static std::map<std::size_t, std::unique_ptr<Catalog>> catalogs;
  std::unique_ptr<Catalog>& catalog = catalogs[records];
  if (!catalog) catalog = std::make_unique<Catalog>(records);
  return *catalog;
}

// Seconds to read the whole file with read() into one reused buffer.
double PlainReadSeconds(const std::string& file) {
  static std::vector<char> buffer(1 << 20);
  const Clock::time_point start = Clock::now();
  const int fd = ::open(file.c_str(), O_RDONLY);
  if (fd < 0) std::abort();
  while (::read(fd, buffer.data(), buffer.size()) > 0) {
  }
  ::close(fd);
  return Since(start);
}

// Seconds to read the whole file into a fresh buffer of its size.
double WholeReadSeconds(const std::string& file, std::int64_t size) {
  const Clock::time_point start = Clock::now();
  std::unique_ptr<char[]> buffer(new char[static_cast<std::size_t>(size)]);
  const int fd = ::open(file.c_str(), O_RDONLY);
  if (fd < 0) std::abort();
  std::int64_t done = 0;
  while (done < size) {
    const ::ssize_t n = ::read(fd, buffer.get() + done, static_cast<std::size_t>(size - done));
    if (n <= 0) break;
    done += n;
  }
  ::close(fd);
  benchmark::DoNotOptimize(buffer.get());
  return Since(start);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

void ReportRatio(benchmark::State& state, const std::vector<double>& ratios) {
  state.counters["x_read"] = Median(ratios);
}

void BM_PlainRead(benchmark::State& state) {
  Catalog& catalog = GetCatalog(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) state.SetIterationTime(PlainReadSeconds(catalog.file()));
  state.SetBytesProcessed(state.iterations() * catalog.file_size());
  state.counters["file_mb"] = static_cast<double>(catalog.file_size()) / 1e6;
}

void BM_PlainReadWhole(benchmark::State& state) {
  Catalog& catalog = GetCatalog(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    state.SetIterationTime(WholeReadSeconds(catalog.file(), catalog.file_size()));
  }
  state.SetBytesProcessed(state.iterations() * catalog.file_size());
}

void BM_SaveToFile(benchmark::State& state) {
  Catalog& catalog = GetCatalog(static_cast<std::size_t>(state.range(0)));
  av::TBinaryStreamFormat format;
  std::vector<double> ratios;
  for (auto _ : state) {
    const double read = PlainReadSeconds(catalog.file());
    const Clock::time_point start = Clock::now();
    catalog.dataset().SaveToFile(catalog.scratch_file(), format);
    const double seconds = Since(start);
    state.SetIterationTime(seconds);
    ratios.push_back(seconds / read);
  }
  std::filesystem::remove(catalog.scratch_file());
  ReportRatio(state, ratios);
}

void BM_LoadFromFile(benchmark::State& state) {
  Catalog& catalog = GetCatalog(static_cast<std::size_t>(state.range(0)));
  av::TBinaryStreamFormat format;
  std::vector<double> ratios;
  std::vector<double> whole_ratios;
  double memory = 0;
  for (auto _ : state) {
    auto loaded = std::make_unique<av::TVirtualDataSet>();
    loaded->CopyStructure(catalog.dataset());
    const double whole = WholeReadSeconds(catalog.file(), catalog.file_size());
    const double read = PlainReadSeconds(catalog.file());
    const Clock::time_point start = Clock::now();
    const std::int64_t count = loaded->LoadFromFile(catalog.file(), format);
    const double seconds = Since(start);
    if (count != state.range(0)) state.SkipWithError("record count differs");
    state.SetIterationTime(seconds);
    ratios.push_back(seconds / read);
    whole_ratios.push_back(seconds / whole);
    memory = static_cast<double>(loaded->MemoryUsage());
  }
  ReportRatio(state, ratios);
  state.counters["x_read_whole"] = Median(whole_ratios);
  state.counters["mem_mb"] = memory / 1e6;
  state.counters["mem_x_file"] = memory / static_cast<double>(catalog.file_size());
}

void BM_SortByText(benchmark::State& state) {
  Catalog& catalog = GetCatalog(static_cast<std::size_t>(state.range(0)));
  std::vector<double> ratios;
  const char* field = av::bench::CatalogFields()[av::bench::kShortTextField].name;
  for (auto _ : state) {
    auto copy = std::make_unique<av::TVirtualDataSet>();
    copy->CopyStructure(catalog.dataset());
    copy->AppendAllFrom(catalog.dataset());  // in generated (unsorted) order
    const double read = PlainReadSeconds(catalog.file());
    const Clock::time_point start = Clock::now();
    copy->SortByField(field, 1, false);
    const double seconds = Since(start);
    state.SetIterationTime(seconds);
    ratios.push_back(seconds / read);
  }
  ReportRatio(state, ratios);
}

void BM_StdSortBaseline(benchmark::State& state) {
  Catalog& catalog = GetCatalog(static_cast<std::size_t>(state.range(0)));
  av::TVirtualDataSet& ds = catalog.dataset();
  std::vector<std::string> keys;
  keys.reserve(static_cast<std::size_t>(ds.RecordCount()));
  for (std::int64_t r = 0; r < ds.RecordCount(); ++r) {
    keys.emplace_back(ds.StoredValue(r, av::bench::kShortTextField));
  }
  std::vector<double> ratios;
  for (auto _ : state) {
    std::vector<std::string> copy = keys;
    const double read = PlainReadSeconds(catalog.file());
    const Clock::time_point start = Clock::now();
    std::sort(copy.begin(), copy.end());
    const double seconds = Since(start);
    state.SetIterationTime(seconds);
    ratios.push_back(seconds / read);
  }
  ReportRatio(state, ratios);
}

// The whole record file to CSV, streamed with one record in memory.
void BM_ExportRecordFile(benchmark::State& state) {
  Catalog& catalog = GetCatalog(static_cast<std::size_t>(state.range(0)));
  const std::string csv = catalog.scratch_file() + ".csv";
  std::vector<double> ratios;
  std::int64_t lines = 0;
  for (auto _ : state) {
    const double read = PlainReadSeconds(catalog.file());
    av::TToCSVStreamFormat format;
    const Clock::time_point start = Clock::now();
    lines = format.ExportRecordFile(catalog.dataset(), catalog.file(), csv);
    const double seconds = Since(start);
    state.SetIterationTime(seconds);
    ratios.push_back(seconds / read);
  }
  if (lines != state.range(0)) state.SkipWithError("line count differs");
  state.counters["csv_mb"] = static_cast<double>(std::filesystem::file_size(csv)) / 1e6;
  std::filesystem::remove(csv);
  ReportRatio(state, ratios);
}

// The same conversion into memory: what the export costs before the CSV file
// is written and flushed to the disk.
void BM_ExportToMemory(benchmark::State& state) {
  Catalog& catalog = GetCatalog(static_cast<std::size_t>(state.range(0)));
  std::vector<double> ratios;
  for (auto _ : state) {
    const double read = PlainReadSeconds(catalog.file());
    av::TMappedFileStream records(catalog.file());
    av::MemoryStream out;
    av::TToCSVStreamFormat format;
    const Clock::time_point start = Clock::now();
    const std::int64_t lines = format.ExportRecordStream(catalog.dataset(), records, out);
    const double seconds = Since(start);
    if (lines != state.range(0)) state.SkipWithError("line count differs");
    state.SetIterationTime(seconds);
    ratios.push_back(seconds / read);
  }
  ReportRatio(state, ratios);
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
  b->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_PlainRead)->Apply(Sizes);
BENCHMARK(BM_PlainReadWhole)->Apply(Sizes);
BENCHMARK(BM_SaveToFile)->Apply(Sizes);
BENCHMARK(BM_LoadFromFile)->Apply(Sizes);
BENCHMARK(BM_SortByText)->Apply(Sizes);
BENCHMARK(BM_StdSortBaseline)->Apply(Sizes);
BENCHMARK(BM_ExportRecordFile)->Apply(Sizes);
BENCHMARK(BM_ExportToMemory)->Apply(Sizes);

}  // namespace
