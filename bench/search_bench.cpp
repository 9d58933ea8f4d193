// The word search on a generated, imported source of 1,000,000 articles
// (about 440 MB in "main/main.file"), measured in one run, round by round,
// against one sequential pass over the same mapped file:
//   - the baseline: map the file and sum its bytes, once with SSE2 (the
//     memory's speed) and once with a plain loop;
//   - a word found in fewer than 1000 records (the whole file is searched),
//     a two-word query, an any-word query of three words, each as the search
//     job runs them (mapping, setup, scan, result);
//   - a frequent word: the time until the job has its 1000 records;
//   - the suggestion scanner over the same file, with a plain word counter;
//   - "rg -i -c WORD" over the file, when ripgrep is on the PATH.
// Medians over the rounds; the ratio to the SSE2 sum is the figure to watch.
//
//   search_bench [--records N] [--runs R] [--dir FOLDER]
//
// The source is imported once into FOLDER (default $TMPDIR/av_search_bench)
// and reused by later runs.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "catalog_generator.h"
#include "common/code_page.h"
#include "common/file_routines.h"
#include "engine/fast_filter_format.h"
#include "engine/fast_suggest_format.h"
#include "engine/mapped_file_stream.h"
#include "engine/string_list_ex.h"
#include "engine/virtual_dataset.h"
#include "platform/env.h"
#include "search/search_jobs.h"
#include "sources/csv_import.h"
#include "sources/csv_setup.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Runs argv with its output discarded; the seconds it took, or -1.
double RunQuiet(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::FILE* null = std::freopen("/dev/null", "w", stdout);
    (void)null;
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  const double seconds = Seconds(start);
  return WIFEXITED(status) && WEXITSTATUS(status) <= 1 ? seconds : -1;
}

std::uint64_t SumSse2(std::string_view bytes) {
  std::uint64_t sum = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  __m128i acc = zero;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  for (; i + 64 <= bytes.size(); i += 64) {
    const __m128i a = _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), zero);
    const __m128i b =
        _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16)), zero);
    const __m128i c =
        _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 32)), zero);
    const __m128i d =
        _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 48)), zero);
    acc = _mm_add_epi64(acc, _mm_add_epi64(_mm_add_epi64(a, b), _mm_add_epi64(c, d)));
  }
  sum = static_cast<std::uint64_t>(_mm_cvtsi128_si64(acc)) +
        static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(acc, acc)));
#endif
  for (; i < bytes.size(); ++i) sum += static_cast<unsigned char>(bytes[i]);
  return sum;
}

std::uint64_t SumPlain(std::string_view bytes) {
  std::uint64_t sum = 0;
  for (const char c : bytes) sum += static_cast<unsigned char>(c);
  return sum;
}

struct Bench {
  std::string folder;  // the source folder, Windows-1252 (ASCII here)
  std::string main_file;
  av::TVirtualDataSet structure;
};

// The search job as the window runs it; answers the records found.
int RunSearch(const Bench& bench, const std::string& query) {
  av::TFastDSFindAPI job;
  job.Query = av::Utf8ToAnsi(query);
  job.SourceFolder = bench.folder;
  job.CategoryFolder = bench.folder + "files/";
  job.ResultSet = std::make_unique<av::TVirtualDataSet>();
  job.ResultSet->SetStructureFrom(bench.structure);
  job.ResultSet->Open();
  job.Execute();
  return job.ResultSet->RecordCount();
}

void Prepare(Bench& bench, const std::string& dir, std::size_t records) {
  const std::string root = dir + "/root";
  bench.folder = av::Utf8ToAnsi(root + "/Bench/");
  bench.main_file = bench.folder + "main/main.file";
  av::platform::Env& env = av::platform::Env::Current();
  const std::string marker = bench.folder + "records.txt";
  const std::string wanted = std::to_string(records);
  if (!env.FileExists(bench.main_file) || !env.FileExists(marker) ||
      env.ReadFile(marker) != wanted) {
    std::printf("importing %zu generated articles into %s ...\n", records, root.c_str());
    std::fflush(stdout);
    av::ForceFolder(bench.folder);
    const std::string csv = dir + "/catalog.csv";
    av::bench::CatalogCsvOptions options;
    options.records = records;
    av::bench::WriteCatalogCsv(csv, options);
    av::TCSVSetup setup;
    setup.CategoryColName = "Warengruppe";
    setup.CategoryCol = 8;
    setup.FindCols =
        "\"Artikelnummer\",\"Kurztext1\",\"Kurztext2\",\"Langtext\",\"Hersteller\",\"Matchcode\"";
    setup.DescriptionLong = "\"Langtext\"";
    setup.Description1 = "\"Kurztext1\"";
    setup.PartNumber = "\"Artikelnummer\"";
    setup.Price = "\"Preis\"";
    setup.PriceFactor = 1;
    av::WriteSetup(bench.folder, setup);
    av::ImportInput input;
    input.csv_file = av::Utf8ToAnsi(csv);
    input.store_root = av::Utf8ToAnsi(root + "/");
    input.source_name = "Bench";
    input.durable = false;
    const av::ImportResult result = av::ImportCsv(input);
    std::remove(csv.c_str());
    if (!result.success) throw std::runtime_error("import failed: " + result.error_text);
    auto file = env.NewWritableFile(marker);
    file->Append(wanted);
    file->Close();
  }
  if (!bench.structure.LoadStructure(bench.folder + "csv.struct", true)) {
    throw std::runtime_error("no csv.struct in " + bench.folder);
  }
}

struct Measure {
  Measure(std::string n, std::function<double()> r) : name(std::move(n)), run(std::move(r)) {}
  std::string name;
  std::function<double()> run;  // seconds
  std::vector<double> times;
};

}  // namespace

int main(int argc, char** argv) {
  std::size_t records = 1000000;
  int runs = 7;
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (arg == "--records") {
      records = std::strtoull(next().c_str(), nullptr, 10);
    } else if (arg == "--runs") {
      runs = std::max(1, std::atoi(next().c_str()));
    } else if (arg == "--dir") {
      dir = next();
    } else {
      std::fprintf(stderr, "usage: search_bench [--records N] [--runs R] [--dir FOLDER]\n");
      return 2;
    }
  }
  if (dir.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    dir = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/av_search_bench";
  }
  Bench bench;
  try {
    Prepare(bench, dir, records);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  const std::string file = bench.main_file;
  std::uint64_t sink = 0;

  // Words of the generated catalog: article numbers are a letter and five
  // digits, so "Q1234" is in a handful of records; "Zahnrad" is in none.
  const std::string rare = "Q1234";
  const std::string two = "Q1234 Stahl";
  const std::string any = "alles: Q1234 Zahnrad X9876";
  const std::string frequent = "Kabelbinder";
  int rare_hits = 0, two_hits = 0, any_hits = 0, frequent_hits = 0;
  std::size_t distinct_words = 0;

  std::vector<Measure> measures;
  measures.emplace_back("sum, SSE2 (baseline)", [&] {
    const auto start = Clock::now();
    av::TMappedFileStream stream(file);
    sink += SumSse2(stream.Bytes());
    return Seconds(start);
  });
  measures.emplace_back("sum, plain loop", [&] {
    const auto start = Clock::now();
    av::TMappedFileStream stream(file);
    sink += SumPlain(stream.Bytes());
    return Seconds(start);
  });
  measures.emplace_back("search '" + rare + "'", [&] {
    const auto start = Clock::now();
    rare_hits = RunSearch(bench, rare);
    return Seconds(start);
  });
  measures.emplace_back("search '" + two + "'", [&] {
    const auto start = Clock::now();
    two_hits = RunSearch(bench, two);
    return Seconds(start);
  });
  measures.emplace_back("search '" + any + "'", [&] {
    const auto start = Clock::now();
    any_hits = RunSearch(bench, any);
    return Seconds(start);
  });
  measures.emplace_back("search '" + frequent + "' (1000th hit)", [&] {
    const auto start = Clock::now();
    frequent_hits = RunSearch(bench, frequent);
    return Seconds(start);
  });
  measures.emplace_back("suggestion scan (sink counts bytes)", [&] {
    const auto start = Clock::now();
    av::TMappedFileStream stream(file);
    av::TFastSuggestBinaryStreamFormat format;
    format.SetSearchColumns(av::ReadSetup(bench.folder).FindCols);
    format.SetWordSink([&](std::string_view text) { sink += text.size(); });
    av::TVirtualDataSet scratch;
    scratch.SetStructureFrom(bench.structure);
    scratch.Open();
    scratch.LoadFromStream(stream, format);
    return Seconds(start);
  });
  const bool ripgrep = OnPath("rg");
  const std::string system_file = av::AnsiToUtf8(file);
  if (ripgrep) {
    measures.emplace_back("rg -i -c " + rare, [&] {
      return RunQuiet({"rg", "-i", "-c", rare, system_file});
    });
  }

  for (int round = 0; round < runs; ++round) {
    for (Measure& m : measures) m.times.push_back(m.run());
  }

  // The words the suggestion index would collect (pieces of three or more
  // characters), counted once with a plain hash set.
  {
    av::TMappedFileStream stream(file);
    av::TFastSuggestBinaryStreamFormat format;
    format.SetSearchColumns(av::ReadSetup(bench.folder).FindCols);
    std::unordered_set<std::string> words;
    format.SetWordSink([&](std::string_view text) {
      for (std::string& w : av::CommaTextSplit(text)) {
        if (w.size() >= 3) words.insert(std::move(w));
      }
    });
    av::TVirtualDataSet scratch;
    scratch.SetStructureFrom(bench.structure);
    scratch.Open();
    scratch.LoadFromStream(stream, format);
    distinct_words = words.size();
  }

  const double base = Median(measures[0].times);
  std::printf("\n%zu articles, %s: %.1f MB, %d rounds, medians\n", records, file.c_str(),
              static_cast<double>(av::TMappedFileStream(file).Size()) / 1e6, runs);
  for (const Measure& m : measures) {
    const double t = Median(m.times);
    std::printf("  %-48s %8.4f s  %5.2f x baseline\n", m.name.c_str(), t, t / base);
  }
  std::printf("  hits: '%s' %d, '%s' %d, '%s' %d, '%s' %d; distinct words >= 3 chars: %zu\n",
              rare.c_str(), rare_hits, two.c_str(), two_hits, any.c_str(), any_hits,
              frequent.c_str(), frequent_hits, distinct_words);
  if (!ripgrep) std::printf("  ripgrep (rg) is not installed: no comparison\n");
  if (sink == 1) std::printf("\n");
  return 0;
}
