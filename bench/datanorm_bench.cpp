// The DATANORM 4 conversion of a generated file (500,000 articles by default,
// each with an A, a B and three T records, about 240 MB) measured against a
// plain read of the same file, with the conversion's peak memory. The
// conversion runs in a child process so that its peak memory is its own.
//
//   datanorm_bench [--articles N] [--dir FOLDER] [--keep]
//
// Target: the conversion takes at most 6 x the plain read.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/env.h"
#include "sources/datanorm/datanorm_converter.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// A plausible DATANORM 4 file: A, B and three T records per article, text in
// CP850 with umlauts, long-text keys shared by no two articles.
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
  file->Close();
}

}  // namespace

int main(int argc, char** argv) {
  long articles = 500000;
  std::string dir = "/tmp";
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--articles") && i + 1 < argc) {
      articles = std::atol(argv[++i]);
    } else if (!std::strcmp(argv[i], "--dir") && i + 1 < argc) {
      dir = argv[++i];
    } else if (!std::strcmp(argv[i], "--keep")) {
      keep = true;
    } else {
      std::fprintf(stderr, "usage: datanorm_bench [--articles N] [--dir FOLDER] [--keep]\n");
      return 2;
    }
  }
  av::platform::Env& env = av::platform::Env::Current();
  const std::string input = dir + "/datanorm_bench." + env.UniqueSuffix() + ".001";
  const std::string output = input + ".csv";
  Generate(input, articles);

  auto start = Clock::now();
  const std::size_t size = env.ReadFile(input).size();
  const double read_seconds = Seconds(start);
  const double mb = static_cast<double>(size) / 1e6;

  start = Clock::now();
  const pid_t child = fork();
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
  waitpid(child, &status, 0);
  const double convert_seconds = Seconds(start);
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);

  // The same without the file write and its flush to the disk.
  start = Clock::now();
  {
    av::TDataNormConverter converter;
    const std::string csv = converter.ConvertText(env.ReadFile(input));
  }
  const double memory_seconds = Seconds(start);

  std::printf("articles            %ld\n", articles);
  std::printf("file                %.1f MB\n", mb);
  std::printf("plain read          %.3f s  (%.0f MB/s)\n", read_seconds, mb / read_seconds);
  std::printf("conversion          %.3f s  (%.0f MB/s)\n", convert_seconds, mb / convert_seconds);
  std::printf("in memory           %.3f s  (%.0f MB/s; read, convert, no write)\n", memory_seconds,
              mb / memory_seconds);
  std::printf("ratio               %.2f x the plain read (target <= 6)\n",
              convert_seconds / read_seconds);
  std::printf("peak memory         %.0f MB (%.2f x the file)\n", usage.ru_maxrss / 1024.0,
              usage.ru_maxrss * 1024.0 / static_cast<double>(size));
  if (!keep) {
    env.DeleteFile(input);
    if (env.FileExists(output)) env.DeleteFile(output);
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
