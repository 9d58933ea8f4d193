// The DATANORM 4 conversion of a generated file (500,000 articles by default,
// each with an A, a B and three T records, about 300 MB) measured against a
// plain read of the same file (Env::ReadFile, the whole file into memory),
// with the conversion's peak memory. Each run reads the file, then converts
// it in a child process, so that the peak memory is the conversion's own;
// the figures are the medians of the runs. The conversion's time includes
// writing the CSV and flushing it to the disk.
//
//   datanorm_bench [--articles N] [--runs R] [--dir FOLDER] [--keep]
//
// Target: the conversion takes at most 6 x the plain read; its peak memory
// stays well under the input's size plus the output's.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/env.h"
#include "sources/datanorm/datanorm_converter.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A plausible DATANORM 4 file: A, B and three T records per article, text in
// CP850 with umlauts, long-text keys shared by no two articles. Flushed to the
// disk, so that no write-back of it runs during the measurements.
void Generate(const std::string& path, long articles) {
  auto file = av::platform::Env::Current().NewWritableFile(path);
  std::string chunk = "V;040;Benchmark Lieferant GmbH;Preisliste 2026;EUR\r\n";
  char line[512];
  for (long i = 0; i < articles; ++i) {
    const long group = i % 997;
    std::snprintf(line, sizeof line,
                  "A;N;ART%08ld;00;Mantelleitung NYM-J %ldx%ld,5 mm\xFD grau;"
                  "Ring 100 m, f\x81r Innen- und Au\xE1\x65nbereich;1;%ld;m;%ld;RG%03ld;WG%03ld;"
                  "LT%08ld;\r\n",
                  i, 2 + i % 5, 1 + i % 3, i % 3, 1000 + (i * 37) % 900000, group % 50, group, i);
    chunk += line;
    std::snprintf(line, sizeof line, "B;N;ART%08ld;NYMJ%ldX%ld;;;;;;;;;;%ld;;4012345%06ld;;;\r\n",
                  i, 2 + i % 5, 1 + i % 3, 1 + i % 4, i % 1000000);
    chunk += line;
    for (int t = 1; t <= 3; ++t) {
      std::snprintf(line, sizeof line,
                    "T;N;LT%08ld;;%d;;Kunststoffisolierte Installations-;;;leitung f\x81r die "
                    "feste Verlegung.Querschnitt %ld,5 mm\xFD;;;-Nennspannung 300/500 V;\r\n",
                    i, t, 1 + i % 3);
      chunk += line;
    }
    if (chunk.size() > (1 << 20)) {
      file->Append(chunk);
      chunk.clear();
    }
  }
  file->Append(chunk);
  file->Sync();
  file->Close();
}

struct Conversion {
  double seconds = -1;
  long peak_kib = 0;
};

// Converts input into output in a child process.
Conversion ConvertInChild(const std::string& input, const std::string& output) {
  Conversion result;
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child < 0) return result;
  if (child == 0) {
    av::TDataNormConverter converter;
    converter.input_file = input;
    converter.output_file = output;
    try {
      converter.Convert();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "conversion failed: %s\n", error.what());
      _exit(1);
    }
    _exit(0);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return result;
  const double seconds = Seconds(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return result;
  result.seconds = seconds;
  result.peak_kib = usage.ru_maxrss;
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  long articles = 500000;
  int runs = 5;
  std::string dir = "/tmp";
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--articles") && i + 1 < argc) {
      articles = std::atol(argv[++i]);
    } else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--dir") && i + 1 < argc) {
      dir = argv[++i];
    } else if (!std::strcmp(argv[i], "--keep")) {
      keep = true;
    } else {
      std::fprintf(stderr,
                   "usage: datanorm_bench [--articles N] [--runs R] [--dir FOLDER] [--keep]\n");
      return 2;
    }
  }
  av::platform::Env& env = av::platform::Env::Current();
  const std::string input = dir + "/datanorm_bench." + env.UniqueSuffix() + ".001";
  const std::string output = input + ".csv";
  Generate(input, articles);

  std::size_t size = 0;
  std::vector<double> reads, converts, ratios;
  long peak_kib = 0;
  bool failed = false;
  for (int run = 0; run < runs && !failed; ++run) {
    auto start = Clock::now();
    size = env.ReadFile(input).size();
    const double read_seconds = Seconds(start);
    const Conversion conversion = ConvertInChild(input, output);
    if (conversion.seconds < 0) {
      failed = true;
      break;
    }
    reads.push_back(read_seconds);
    converts.push_back(conversion.seconds);
    ratios.push_back(conversion.seconds / read_seconds);
    peak_kib = std::max(peak_kib, conversion.peak_kib);
  }
  std::uint64_t output_size = 0;
  if (!failed) output_size = env.ReadFile(output).size();

  // Once more in memory: the conversion without the file's read and write.
  double memory_seconds = 0;
  if (!failed) {
    const std::string text = env.ReadFile(input);
    const auto start = Clock::now();
    av::TDataNormConverter converter;
    const std::string csv = converter.ConvertText(text);
    memory_seconds = Seconds(start);
  }

  if (!keep) {
    env.DeleteFile(input);
    if (env.FileExists(output)) env.DeleteFile(output);
  }
  if (failed) {
    std::fprintf(stderr, "the conversion failed\n");
    return 1;
  }
  const double mb = static_cast<double>(size) / 1e6;
  const double out_mb = static_cast<double>(output_size) / 1e6;
  const double read_median = Median(reads);
  const double convert_median = Median(converts);
  const double peak_mb = static_cast<double>(peak_kib) * 1024.0 / 1e6;
  std::printf("articles            %ld\n", articles);
  std::printf("file                %.1f MB in, %.1f MB CSV out\n", mb, out_mb);
  std::printf("runs                %d (medians below)\n", runs);
  std::printf("plain read          %.3f s  (%.0f MB/s)\n", read_median, mb / read_median);
  std::printf("conversion          %.3f s  (%.0f MB/s; read, convert, write, flush)\n",
              convert_median, mb / convert_median);
  std::printf("in memory           %.3f s  (%.0f MB/s; ConvertText of the text read, one run)\n",
              memory_seconds, mb / memory_seconds);
  std::printf("ratio               %.2f x the plain read (target <= 6)\n", Median(ratios));
  // The input is mapped and read through, so all of its pages count.
  std::printf(
      "peak memory         %.0f MB (%.2f x the file, %.2f x file + CSV; %.0f MB besides "
      "the file)\n",
      peak_mb, peak_mb / mb, peak_mb / (mb + out_mb), peak_mb - mb);
  return 0;
}
