// viewer_bench: the viewer with a generated source of 1,000,000 articles
// (2,100 categories, one of them, "Aktionsware", with 100,000 articles).
//   viewer_bench [--dir DIR] [--records N] [--runs N]
// DIR (default: a new folder under /tmp, removed at the end) holds a scratch
// home with the imported source; an existing DIR is reused as it is, which
// saves the import on later runs.
//
// Measured, medians of --runs runs:
//   start-up   from starting a process of the viewer (QApplication, main
//              window, grid; this program in a child mode) until the grid
//              has painted the last used category, the 100,000 articles;
//              against a baseline child that only shows an empty window
//   category   in this process: opening the large category from another
//              one, until the grid has painted it
//   memory     the child's resident memory at its first painted grid
//              (current and peak), beside the size of the source's record
//              file, which the viewer maps rather than reads
// Runs offscreen unless QT_QPA_PLATFORM says otherwise.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalog_generator.h"
#include "common/code_page.h"
#include "common/number_format.h"
#include "engine/virtual_dataset.h"
#include "jobs/api_access.h"
#include "platform/env.h"
#include "sources/csv_import.h"
#include "sources/csv_request.h"
#include "tree/tree_handler.h"
#include "ui/grid/article_grid_hookup.h"
#include "ui/grid/article_grid_view.h"
#include "ui/main_window.h"

extern char** environ;

namespace {

constexpr const char* kSourceName = "Katalog";

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// "VmRSS" or "VmHWM" of /proc/self/status, in KiB.
long StatusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::size_t length = std::strlen(key);
  while (std::getline(status, line)) {
    if (line.compare(0, length, key) == 0 && line.size() > length && line[length] == ':') {
      return std::strtol(line.c_str() + length + 1, nullptr, 10);
    }
  }
  return -1;
}

// Notices the grid's paint events once they show `rows` rows; `painted`
// is set after the paint has run, so the time includes it.
class PaintProbe : public QObject {
 public:
  PaintProbe(QTableView& grid, std::function<void()> painted)
      : grid_(grid), painted_(std::move(painted)) {
    grid_.viewport()->installEventFilter(this);
  }
  void Expect(int rows) { rows_ = rows; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const int rows = grid_.model() != nullptr ? grid_.model()->rowCount() : 0;
    if (event->type() != QEvent::Paint || inside_ || rows_ < 0 || rows != rows_) {
      return false;
    }
    inside_ = true;
    QCoreApplication::sendEvent(watched, event);
    inside_ = false;
    rows_ = -1;
    painted_();
    return true;
  }

 private:
  QTableView& grid_;
  std::function<void()> painted_;
  int rows_ = -1;
  bool inside_ = false;
};

// The viewer as its program starts it.
struct Viewer {
  explicit Viewer(av::ui::MainWindowOptions options = {})
      : window("", std::move(options)), grid(av::ui::InstallArticleGrid(window)) {}
  av::ui::MainWindow window;
  av::ui::ArticleGridView* grid;
};

void InitProgram() {
  av::InitNumberFormat(av::platform::Env::Current().ProgramFolder());
}

// Child: starts the viewer, prints the time of the first painted grid with
// `rows` rows and the memory then, and leaves at once.
int ChildStartUp(int argc, char* argv[], int rows) {
  QApplication app(argc, argv);
  InitProgram();
  Viewer viewer;
  PaintProbe probe(*viewer.grid, [] {
    std::printf("%lld %ld %ld\n", static_cast<long long>(NowNs()), StatusKb("VmRSS"),
                StatusKb("VmHWM"));
    std::fflush(stdout);
    _exit(0);
  });
  probe.Expect(rows);
  viewer.window.show();
  QTimer::singleShot(60000, [] { _exit(3); });
  return QApplication::exec();
}

// Child: the toolkit alone, an empty window painted once.
int ChildBaseline(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QTableView view;
  PaintProbe probe(view, [] {
    std::printf("%lld %ld %ld\n", static_cast<long long>(NowNs()), StatusKb("VmRSS"),
                StatusKb("VmHWM"));
    std::fflush(stdout);
    _exit(0);
  });
  probe.Expect(0);
  view.resize(1200, 800);
  view.show();
  QTimer::singleShot(60000, [] { _exit(3); });
  return QApplication::exec();
}

struct ChildResult {
  double seconds = 0;
  long rss_kb = 0;
  long hwm_kb = 0;
};

ChildResult RunChild(const std::vector<std::string>& arguments) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::vector<char*> argv;
  argv.push_back(self.data());
  std::vector<std::string> copies = arguments;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const std::int64_t start = NowNs();
  const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    throw std::runtime_error("cannot start the child");
  }
  std::string out;
  char buffer[256];
  ssize_t got = 0;
  while ((got = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, std::size_t(got));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  long long end = 0;
  ChildResult result;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      std::sscanf(out.c_str(), "%lld %ld %ld", &end, &result.rss_kb, &result.hwm_kb) != 3) {
    throw std::runtime_error("the child failed: " + out);
  }
  result.seconds = double(end - start) / 1e9;
  return result;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs the event loop until done() holds; throws after a minute.
void WaitFor(const std::function<bool()>& done) {
  QTimer tick;
  tick.start(5);
  const std::int64_t deadline = NowNs() + 60'000'000'000;
  while (!done()) {
    if (NowNs() > deadline) throw std::runtime_error("timed out");
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

av::TreeNode* FindCategory(av::TDDVSTHandler& tree, const std::u16string& caption) {
  return tree.Tree().ForEach(
      [&](av::TreeNode& node) { return !(node.Data.Caption == caption && !node.Data.IsFolder()); });
}

av::TreeNode* AnotherCategory(av::TDDVSTHandler& tree, av::TreeNode* besides) {
  return tree.Tree().ForEach(
      [&](av::TreeNode& node) { return node.Data.IsFolder() || &node == besides; });
}

// Imports the generated catalog unless the source is there already.
void PrepareSource(const std::string& dir, std::size_t records) {
  av::TCSVRequest request;
  const std::string folder = request.Root() + kSourceName + "/";
  if (std::filesystem::exists(folder + "main/main.file")) return;
  std::printf("generating and importing %zu articles ...\n", records);
  std::fflush(stdout);
  av::bench::CatalogCsvOptions options;
  options.records = records;
  options.featured_every = 10;
  const std::string csv = dir + "/katalog.csv";
  av::bench::WriteCatalogCsv(csv, options);
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "setup.txt", std::ios::binary)
      << "CategoryColName=Warengruppe\r\nCategoryCol=8\r\n";
  av::ImportInput input;
  input.csv_file = csv;
  input.store_root = request.Root();
  input.source_name = kSourceName;
  input.durable = false;
  const av::ImportResult result = av::ImportCsv(input);
  if (!result.success) throw std::runtime_error(result.error_text);
  std::filesystem::remove(csv);
  request.AddSource(kSourceName);
  request.SetLastSource(kSourceName);
}

int Parent(int argc, char* argv[]) {
  std::string dir;
  std::size_t records = 1'000'000;
  int runs = 7;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    if (key == "--dir") {
      dir = argv[i + 1];
    } else if (key == "--records") {
      records = std::strtoull(argv[i + 1], nullptr, 10);
    } else if (key == "--runs") {
      runs = std::max(1, std::atoi(argv[i + 1]));
    }
  }
  bool remove_dir = false;
  if (dir.empty()) {
    char pattern[] = "/tmp/viewer_bench.XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
    dir = pattern;
    remove_dir = true;
  }
  std::filesystem::create_directories(dir + "/home");
  std::filesystem::create_directories(dir + "/tmp");
  setenv("HOME", (dir + "/home").c_str(), 1);
  setenv("TMPDIR", (dir + "/tmp").c_str(), 1);
  unsetenv("XDG_DOCUMENTS_DIR");
  unsetenv("XDG_CONFIG_HOME");
  std::filesystem::create_directories(dir + "/tmp/runtime");
  std::filesystem::permissions(dir + "/tmp/runtime", std::filesystem::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", (dir + "/tmp/runtime").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);

  const int featured_rows = static_cast<int>((records + 9) / 10);
  PrepareSource(dir, records);
  QApplication app(argc, argv);
  InitProgram();

  // Open the large category once and close: the next start shows it.
  std::vector<double> category_seconds;
  {
    Viewer viewer;
    viewer.window.show();
    WaitFor([&] { return viewer.window.StartedUp() && viewer.window.Jobs().PendingJobs() == 0; });
    av::TDDVSTHandler& tree = viewer.window.Tree();
    av::TreeNode* featured = FindCategory(tree, u"Aktionsware");
    av::TreeNode* other = AnotherCategory(tree, featured);
    if (featured == nullptr || other == nullptr) throw std::runtime_error("no categories");
    bool painted = false;
    PaintProbe probe(*viewer.grid, [&] { painted = true; });
    for (int run = 0; run < runs; ++run) {
      tree.SelectNode(other);
      tree.OpenNode(other);
      WaitFor([&] {
        return viewer.window.Jobs().PendingJobs() == 0 &&
               viewer.window.CurrentDataset().RecordCount() < featured_rows;
      });
      painted = false;
      probe.Expect(featured_rows);
      const std::int64_t start = NowNs();
      tree.SelectNode(featured);
      tree.OpenNode(featured);
      WaitFor([&] { return painted; });
      category_seconds.push_back(double(NowNs() - start) / 1e9);
    }
    viewer.window.close();
  }

  std::vector<double> start_seconds, base_seconds;
  ChildResult memory;
  const std::string rows = std::to_string(featured_rows);
  for (int run = 0; run < runs; ++run) {
    base_seconds.push_back(RunChild({"--child-baseline"}).seconds);
    memory = RunChild({"--child-startup", rows});
    start_seconds.push_back(memory.seconds);
  }
  const auto record_file =
      std::filesystem::file_size(av::TCSVRequest().Root() + kSourceName + "/main/main.file");
  const double start = Median(start_seconds), base = Median(base_seconds);
  std::printf("source: %zu articles, record file %.1f MB; category of %d articles\n", records,
              double(record_file) / 1e6, featured_rows);
  std::printf("start-up to the painted category:  %.3f s (median of %d)\n", start, runs);
  std::printf("  empty window of the toolkit:      %.3f s  (start-up = %.2fx)\n", base,
              start / base);
  std::printf("category opened and painted:       %.3f s (median of %d)\n",
              Median(category_seconds), runs);
  std::printf("memory at the first painted grid:  %.1f MB resident, peak %.1f MB\n",
              double(memory.rss_kb) / 1024, double(memory.hwm_kb) / 1024);
  if (remove_dir) std::filesystem::remove_all(dir);
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  try {
    if (argc >= 3 && std::strcmp(argv[1], "--child-startup") == 0) {
      return ChildStartUp(argc, argv, std::atoi(argv[2]));
    }
    if (argc >= 2 && std::strcmp(argv[1], "--child-baseline") == 0) {
      return ChildBaseline(argc, argv);
    }
    return Parent(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "viewer_bench: %s\n", error.what());
    return 1;
  }
}
