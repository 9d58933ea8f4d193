// The import of a generated supplier CSV (1,000,000 articles by default,
// about 440 MB, 12 columns, about 2000 categories) from the file to the
// finished source on disk, measured in one run against
//   - a plain read of the same file (the floor any import stands on),
//   - the sqlite3 shell's ".import" of the same file into a table,
// with the import's peak memory. Each import runs in a fresh process (this
// program started again) so that its peak memory is its own.
//
//   import_bench [--records N] [--threads T] [--runs R] [--dir FOLDER]
//                [--latin1] [--no-sqlite] [--keep]
//
// Targets: import at most 15 x the plain read, at least 2 x faster than
// sqlite3, peak memory at most 1.5 x the file's size.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "catalog_generator.h"
#include "common/code_page.h"
#include "common/file_routines.h"
#include "platform/env.h"
#include "sources/csv_import.h"
#include "sources/csv_setup.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// The process's peak resident memory so far, in KiB (VmHWM).
long PeakKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// A plain read of the whole file in 1 MiB pieces; the seconds it took.
double PlainRead(const std::string& path) {
  std::vector<char> buffer(std::size_t{1} << 20);
  const auto start = Clock::now();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  std::uint64_t sum = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n <= 0) break;
    sum += static_cast<unsigned char>(buffer[static_cast<std::size_t>(n) - 1]);
  }
  ::close(fd);
  const double seconds = Seconds(start);
  if (sum == 1) std::puts("");  // keeps the loop from being optimized away
  return seconds;
}

// Runs argv and waits; the seconds it took, or -1 when it failed.
double RunProgram(const std::vector<std::string>& args, bool quiet) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (quiet) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
    }
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  const double seconds = Seconds(start);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// The child: one import, then "seconds peak_kib records categories".
int ChildImport(const std::string& csv, const std::string& root, int threads) {
  av::ImportInput input;
  input.csv_file = av::Utf8ToAnsi(csv);
  input.store_root = av::Utf8ToAnsi(root);
  input.source_name = "Bench";
  input.parse_threads = threads;
  const auto start = Clock::now();
  const av::ImportResult result = av::ImportCsv(input);
  const double seconds = Seconds(start);
  if (!result.success) {
    std::fprintf(stderr, "import failed: %s\n", result.error_text.c_str());
    return 1;
  }
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  auto cpu = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  std::printf("%.6f %ld %lld %lld %.3f %.3f %.3f %.3f %.3f\n", seconds, PeakKiB(),
              static_cast<long long>(result.records), static_cast<long long>(result.categories),
              cpu(usage.ru_utime), cpu(usage.ru_stime), result.parse_seconds, result.write_seconds,
              result.commit_seconds);
  return 0;
}

struct ImportRun {
  double seconds = -1;
  long peak_kib = -1;
  long long records = 0;
  long long categories = 0;
  double user = 0;  // CPU seconds of the whole child
  double system = 0;
  double parse = 0;  // phases of the import, seconds
  double write = 0;
  double commit = 0;
};

ImportRun RunChildImport(const std::string& self, const std::string& csv, const std::string& root,
                         int threads) {
  int pipe_fds[2];
  ImportRun run;
  if (::pipe(pipe_fds) != 0) return run;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fds[0]);
    ::dup2(pipe_fds[1], 1);
    const std::string t = std::to_string(threads);
    ::execl(self.c_str(), self.c_str(), "--child", csv.c_str(), root.c_str(), t.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  std::string out;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0)
    out.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return run;
  std::istringstream in(out);
  in >> run.seconds >> run.peak_kib >> run.records >> run.categories >> run.user >> run.system >>
      run.parse >> run.write >> run.commit;
  return run;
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

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--child") == 0) {
    try {
      return ChildImport(argv[2], argv[3], std::atoi(argv[4]));
    } catch (const std::exception& error) {
      std::fprintf(stderr, "import failed: %s\n", error.what());
      return 1;
    }
  }

  std::size_t records = 1000000;
  int threads = -1;  // the import's own choice
  int runs = 3;
  std::string dir;
  bool sqlite = true;
  bool keep = false;
  av::bench::CatalogCsvOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (arg == "--records") {
      records = std::strtoull(next().c_str(), nullptr, 10);
    } else if (arg == "--threads") {
      threads = std::atoi(next().c_str());
    } else if (arg == "--runs") {
      runs = std::max(1, std::atoi(next().c_str()));
    } else if (arg == "--dir") {
      dir = next();
    } else if (arg == "--latin1") {
      options.utf8 = false;
    } else if (arg == "--no-sqlite") {
      sqlite = false;
    } else if (arg == "--keep") {
      keep = true;
    } else {
      std::fprintf(stderr,
                   "usage: import_bench [--records N] [--threads T] [--runs R] [--dir FOLDER] "
                   "[--latin1] [--no-sqlite] [--keep]\n");
      return 2;
    }
  }
  if (dir.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    dir = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/av_import_bench_" +
          std::to_string(::getpid());
  }
  ::mkdir(dir.c_str(), 0700);
  const std::string csv = dir + "/catalog.csv";
  const std::string root = dir + "/root";
  const std::string db = dir + "/catalog.sqlite";

  options.records = records;
  auto start = Clock::now();
  const double mb = static_cast<double>(av::bench::WriteCatalogCsv(csv, options)) / 1e6;
  std::printf("generated %zu articles, %.1f MB (%s) in %.1f s\n", records, mb,
              options.utf8 ? "UTF-8" : "Windows-1252", Seconds(start));
  // A supplier file on a user's disk is not waiting in the cache to be
  // written; the import's flush must not pay for the generator's writes.
  if (const int fd = ::open(csv.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }

  double read_seconds = 1e9;
  for (int r = 0; r < 3; ++r) read_seconds = std::min(read_seconds, PlainRead(csv));
  std::printf("plain read:      %7.3f s  %8.0f MB/s\n", read_seconds, mb / read_seconds);

  // The setup a user makes for such a file: categories from "Warengruppe",
  // the long text in "Langtext".
  av::TCSVSetup setup;
  setup.CategoryColName = "Warengruppe";
  setup.CategoryCol = 8;
  setup.DescriptionLong = "\"Langtext\"";
  setup.Description1 = "\"Kurztext1\"";
  setup.PartNumber = "\"Artikelnummer\"";
  setup.Price = "\"Preis\"";
  setup.PriceFactor = 1;

  char self[4096];
  const ssize_t self_length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (self_length <= 0) return 1;
  self[self_length] = '\0';
  // Each measured import makes a new source (the old root is removed before,
  // untimed); a last run replaces the source, which adds removing the old
  // store.
  ImportRun best;
  long max_peak_kib = 0;
  auto print_run = [&](const char* label, const ImportRun& run) {
    std::printf(
        "%-16s %7.3f s  %8.0f MB/s  peak %.0f MB  %lld articles, %lld categories\n"
        "                 read+cut %.3f s, write %.3f s, flush+swap %.3f s; cpu %.2f s "
        "user, %.2f s system\n",
        label, run.seconds, mb / run.seconds, run.peak_kib * 1024.0 / 1e6, run.records,
        run.categories, run.parse, run.write, run.commit, run.user, run.system);
  };
  for (int r = 0; r <= runs; ++r) {
    const bool replacing = r == runs;
    if (!replacing) {
      av::DeleteFolderContents(av::Utf8ToAnsi(root), true);
      av::WriteSetup(av::Utf8ToAnsi(root + "/Bench/"), setup);
      // Let the file system finish with what the last run left.
      ::sync();
      ::sleep(1);
    }
    const ImportRun run = RunChildImport(self, csv, root, threads);
    if (run.seconds < 0) {
      std::fprintf(stderr, "import run %d failed\n", r + 1);
      return 1;
    }
    const std::string label =
        replacing ? std::string("re-import:") : "import run " + std::to_string(r + 1) + ":";
    print_run(label.c_str(), run);
    if (replacing) break;
    if (best.seconds < 0 || run.seconds < best.seconds) best = run;
    max_peak_kib = std::max(max_peak_kib, run.peak_kib);
  }

  double sqlite_seconds = -1;
  if (sqlite && OnPath("sqlite3")) {
    ::unlink(db.c_str());
    sqlite_seconds =
        RunProgram({"sqlite3", db, ".mode csv", ".separator ;", ".import " + csv + " t"}, true);
    if (sqlite_seconds > 0) {
      std::printf("sqlite3 .import: %7.3f s  %8.0f MB/s\n", sqlite_seconds, mb / sqlite_seconds);
    } else {
      std::printf("sqlite3 .import failed\n");
    }
  } else if (sqlite) {
    std::printf("sqlite3 shell not found: comparison skipped\n");
  }

  const double read_ratio = best.seconds / read_seconds;
  const double peak_ratio = static_cast<double>(max_peak_kib) * 1024.0 / (mb * 1e6);
  std::printf("import / plain read: %.1f x (target <= 15)\n", read_ratio);
  if (sqlite_seconds > 0) {
    std::printf("sqlite3 / import:    %.1f x (target >= 2)\n", sqlite_seconds / best.seconds);
  }
  std::printf("peak / file size:    %.2f x (target <= 1.5)\n", peak_ratio);

  if (!keep) {
    av::DeleteFolderContents(av::Utf8ToAnsi(dir), true);
  }
  return 0;
}
