// The suggestion index on a generated catalog source, measured against
// reading its record file with plain read() calls:
//   PlainRead          the baseline: "main/main.file" read into one reused
//                      1 MB buffer
//   ScannerOnly        the suggestion scanner handing the search columns'
//                      texts to a sink that only counts them (texts)
//   SuggestScan        the job's work on a worker: the search columns' texts
//                      of every record cut into words and deduplicated
//                      (x_read: times the plain read; words: distinct words)
//   SuggestIndexJob    the whole index as the window runs it after an
//                      import: ClearHistory, the job on the job runner, and
//                      in its completion the merge into the search box's
//                      store and the history file written (store: words in
//                      the store afterwards; history_mb: the file, 0 when
//                      the 12 MiB rule deleted it)
// Arguments: the record count (1,000,000 for a record file of about 400 MB;
// 100,000 for a quick run: --benchmark_filter=/100000/) and the search
// columns: 0 the three texts (short texts 1 and 2, long text), 1 the article
// number as well, which adds about one distinct word per record.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "catalog_generator.h"
#include "engine/fast_suggest_format.h"
#include "engine/mapped_file_stream.h"
#include "engine/stream.h"
#include "engine/stream_format.h"
#include "engine/virtual_dataset.h"
#include "jobs/api_access.h"
#include "jobs/main_thread_dispatcher.h"
#include "search/search_history.h"
#include "search/suggest_job.h"
#include "sources/csv_request.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

const char* const kFindCols[] = {
    "\"Kurztext1\",\"Kurztext2\",\"Langtext\"",
    "\"Artikelnummer\",\"Kurztext1\",\"Kurztext2\",\"Langtext\"",
};

void WriteBytes(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<::ssize_t>(bytes.size())) {
    std::abort();
  }
  ::close(fd);
}

// A data root with one imported-looking source "Katalog": its structure,
// its record file and a setup naming the search columns.
class Source {
 public:
  explicit Source(std::size_t records) {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/av-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern + "/";
    folder_ = root_ + "Katalog/";
    std::filesystem::create_directories(folder_ + "main");
    av::TVirtualDataSet dataset;
    av::bench::FillCatalog(dataset, records);
    av::MemoryStream structure;
    dataset.SaveStructure(structure);
    WriteBytes(folder_ + "csv.struct", structure.Bytes());
    av::TBinaryStreamFormat format;
    dataset.SaveToFile(folder_ + "main/main.file", format);
    grid_.CopyStructure(dataset);
  }
  ~Source() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  void SetFindCols(int which) {
    WriteBytes(folder_ + "setup.txt", std::string("FindCols=") + kFindCols[which] + "\r\n");
  }
  const std::string& root() const { return root_; }
  const std::string& folder() const { return folder_; }
  std::string file() const { return folder_ + "main/main.file"; }
  const av::TVirtualDataSet& grid() const { return grid_; }

 private:
  std::string root_;
  std::string folder_;
  av::TVirtualDataSet grid_;  // the structure, as the grid's dataset has it
};

Source& GetSource(std::size_t records) {
  static std::map<std::size_t, std::unique_ptr<Source>> sources;
  std::unique_ptr<Source>& source = sources[records];
  if (!source) source = std::make_unique<Source>(records);
  return *source;
}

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

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

void BM_PlainRead(benchmark::State& state) {
  Source& source = GetSource(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) state.SetIterationTime(PlainReadSeconds(source.file()));
  state.counters["file_mb"] = static_cast<double>(std::filesystem::file_size(source.file())) / 1e6;
}

void BM_SuggestScan(benchmark::State& state) {
  Source& source = GetSource(static_cast<std::size_t>(state.range(0)));
  source.SetFindCols(static_cast<int>(state.range(1)));
  std::vector<double> ratios;
  std::size_t words = 0;
  for (auto _ : state) {
    av::TFastDSSuggestAPI job;
    job.SourceFolder = source.folder();
    job.ResultSet = std::make_unique<av::TVirtualDataSet>();
    job.ResultSet->CopyStructure(source.grid());
    const double read = PlainReadSeconds(source.file());
    const Clock::time_point start = Clock::now();
    job.Execute();
    const double seconds = Since(start);
    if (!job.Success) state.SkipWithError("the scan failed");
    words = job.Words.size();
    state.SetIterationTime(seconds);
    ratios.push_back(seconds / read);
  }
  state.counters["x_read"] = Median(ratios);
  state.counters["words"] = static_cast<double>(words);
}

// The scanner alone with a sink that only counts the texts: what the word
// collection of SuggestScan adds on top of reading the values.
void BM_ScannerOnly(benchmark::State& state) {
  Source& source = GetSource(static_cast<std::size_t>(state.range(0)));
  std::vector<double> ratios;
  std::size_t texts = 0;
  for (auto _ : state) {
    av::TVirtualDataSet result;
    result.CopyStructure(source.grid());
    av::TFastSuggestBinaryStreamFormat format;
    format.SetSearchColumns(kFindCols[state.range(1)]);
    texts = 0;
    format.SetWordSink([&texts](std::string_view) { ++texts; });
    const double read = PlainReadSeconds(source.file());
    const Clock::time_point start = Clock::now();
    av::TMappedFileStream stream(source.file());
    result.LoadFromStream(stream, format);
    const double seconds = Since(start);
    state.SetIterationTime(seconds);
    ratios.push_back(seconds / read);
  }
  state.counters["x_read"] = Median(ratios);
  state.counters["texts"] = static_cast<double>(texts);
}

void BM_SuggestIndexJob(benchmark::State& state) {
  Source& source = GetSource(static_cast<std::size_t>(state.range(0)));
  source.SetFindCols(static_cast<int>(state.range(1)));
  av::QueueDispatcher dispatcher;
  av::TAPIAccess jobs(dispatcher);
  av::TCSVRequest request(source.root());
  request.SetJobs(&jobs);
  request.SetCurrentSource("Katalog");
  av::SearchHistoryGroup group;
  group.SetHistoryFolder(source.folder() + "Suggest/");
  group.SetHistoryName("470CC269-107B-7F49-3AB7-48D641EC53DB");
  av::SearchHistory box(group);
  box.SelectHistory(1);
  std::vector<double> ratios;
  std::size_t words = 0;
  for (auto _ : state) {
    const double read = PlainReadSeconds(source.file());
    const Clock::time_point start = Clock::now();
    box.ClearHistory();
    bool done = false;
    av::StartSuggestIndexJob(request, source.grid(), box,
                             [&](av::TCustomDataObj& job, const std::string&) {
                               done = true;
                               words = static_cast<av::TFastDSSuggestAPI&>(job).Words.size();
                             });
    dispatcher.ProcessUntil([&] { return done; });
    const double seconds = Since(start);
    state.SetIterationTime(seconds);
    ratios.push_back(seconds / read);
  }
  jobs.Shutdown([&] { dispatcher.ProcessOne(); });
  std::error_code missing;
  const auto history = std::filesystem::file_size(box.FileName(), missing);
  state.counters["x_read"] = Median(ratios);
  state.counters["words"] = static_cast<double>(words);
  state.counters["store"] = static_cast<double>(box.Store().Size());
  state.counters["history_mb"] = missing ? 0.0 : static_cast<double>(history) / 1e6;
}

void Args(benchmark::internal::Benchmark* b) {
  for (const int records : {100000, 1000000}) {
    for (const int cols : {0, 1}) b->Args({records, cols});
  }
  b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
  b->Repetitions(3)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_PlainRead)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ScannerOnly)->Apply(Args);
BENCHMARK(BM_SuggestScan)->Apply(Args);
BENCHMARK(BM_SuggestIndexJob)->Apply(Args);

}  // namespace
