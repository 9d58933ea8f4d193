// Opening a source with 10,000 categories as the main window does: list the
// category folder, sort the list, then either build the tree (no tree file
// yet: the merge, its save, the automatic view and its save) or load the
// saved tree file and merge the list into it. Target: under 100 ms each.
// Medians over the rounds, of the wall time and of the process's CPU time.
//
//   tree_bench [--categories N] [--runs R] [--dir FOLDER]
//
// The source is written once into FOLDER (default $TMPDIR/av_tree_bench)
// and reused by later runs with the same N.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "common/code_page.h"
#include "common/file_naming.h"
#include "common/file_routines.h"
#include "common/paths.h"
#include "engine/virtual_dataset.h"
#include "sources/csv_request.h"
#include "tree/source_tree.h"
#include "tree/tree_handler.h"

namespace {

// Category names as supplier files have them: first letters, digits and
// umlauts spread over the groups, some with a "/" inside.
std::string CategoryName(int i) {
  static const char* const kWords[] = {"Kabel",          "Rohr",    "\xD6lfilter", "Schraube",
                                       "D\xFC\x62\x65l", "Armatur", "\xC4rmel",    "Zange",
                                       "Leuchte",        "Ventil",  "#Sonder",     "3-Wege"};
  const char* word = kWords[i % 12];
  std::string name = word;
  name += " ";
  name += std::to_string(i);
  if (i % 7 == 0) name += "/Zubeh\xF6r";
  return name;
}

void Build(const std::string& root, int categories) {
  const std::string source = root + "Bench/";
  std::filesystem::remove_all(source);
  av::ForceFolder(source + "files/");
  av::SaveTextRetrying("\"Nr\",\"1\",\"100\"\r\n\"Gruppe\",\"1\",\"100\"\r\n",
                       source + "csv.struct");
  av::SaveTextRetrying("CategoryColName=Gruppe\r\nCategoryCol=1\r\n", source + "setup.txt");
  for (int i = 0; i < categories; ++i) {
    const std::string file =
        av::EncodeCategoryFileName(source + "files/", CategoryName(i) + ".file");
    std::FILE* f = std::fopen(av::AnsiToUtf8(file).c_str(), "wb");
    if (f == nullptr) {
      std::perror("fopen");
      std::exit(1);
    }
    std::fclose(f);
  }
  av::SaveTextRetrying(std::to_string(categories) + "\r\n", root + "bench.ready");
}

double CpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int categories = 10000;
  int runs = 15;
  const char* tmp = std::getenv("TMPDIR");
  std::string root = std::string(tmp != nullptr ? tmp : "/tmp") + "/av_tree_bench/";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--categories") == 0) categories = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--dir") == 0) root = av::IncludeTrailingSlash(argv[i + 1]);
  }
  av::StringList ready;
  av::LoadListRetrying(ready, root + "bench.ready");
  if (ready.empty() || ready[0] != std::to_string(categories)) Build(root, categories);

  av::TCSVRequest request(root);
  request.SetCurrentSource("Bench");
  const std::string tree_file = root + "Bench/tree_v1_Gruppe_0.tree";
  struct Timing {
    std::vector<double> wall_ms;
    std::vector<double> cpu_ms;
    int nodes = 0;
  };
  // The machine may be shared: the process's CPU time shows the work apart
  // from waiting for the processor (and, when saving, for the disk).
  const auto open = [&](bool fresh, Timing& timing) {
    if (fresh) std::filesystem::remove(tree_file);
    av::TVirtualDataSet dataset;
    av::TDDVSTHandler tree;
    const auto wall = std::chrono::steady_clock::now();
    const double cpu = CpuMs();
    av::OpenCategoryTree(request, dataset, tree, false);
    timing.cpu_ms.push_back(CpuMs() - cpu);
    timing.wall_ms.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count());
    timing.nodes = static_cast<int>(tree.Tree().TotalCount());
  };

  Timing construct;
  Timing load;
  for (int run = 0; run < runs; ++run) {
    open(true, construct);
    open(false, load);
  }
  const auto bytes = std::filesystem::file_size(tree_file);
  std::printf("%d categories, %d rounds; tree file %ju bytes\n", categories, runs,
              static_cast<std::uintmax_t>(bytes));
  for (const auto& [name, timing] :
       {std::pair<const char*, const Timing&>{"construct", construct}, {"load", load}}) {
    std::printf("%-9s (%d nodes): median %.1f ms wall (min %.1f), %.1f ms CPU\n", name,
                timing.nodes, Median(timing.wall_ms),
                *std::min_element(timing.wall_ms.begin(), timing.wall_ms.end()),
                Median(timing.cpu_ms));
  }
  return 0;
}
