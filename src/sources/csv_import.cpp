#include "sources/csv_import.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/code_page.h"
#include "common/error.h"
#include "common/file_naming.h"
#include "common/file_routines.h"
#include "common/paths.h"
#include "engine/csv_detect.h"
#include "engine/record_encoder.h"
#include "engine/stream.h"
#include "engine/string_list_ex.h"
#include "engine/virtual_dataset.h"
#include "platform/env.h"
#include "sources/csv_block_reader.h"
#include "sources/csv_import_parser.h"
#include "sources/csv_request.h"
#include "sources/csv_setup.h"
#include "sources/import_rules.h"
#include "sources/import_staging.h"

namespace av {
namespace {

std::string SetupFile(const std::string& source_folder) {
  return source_folder + std::string(kSetupFileName);
}

// --- the structure ------------------------------------------------------------

struct Structure {
  char separator = ',';
  std::string text;  // "csv.struct"
  std::vector<std::uint32_t> field_sizes;
};

// The fields of the header line: its cells decoded one by one, empty ones
// left out, repeated names numbered; the long-text column gets the long size.
Structure BuildStructure(std::string_view line0, const std::string& long_column) {
  Structure result;
  const std::string header = DecodeUtf8OrKeep(StripUtf8Bom(line0));
  result.separator = DetectImportSeparator(header);
  TStringListEx cells;
  cells.SetDelimiter(result.separator);
  cells.SetQuoteChar('"');
  cells.SetDelimitedTextForImport(header);

  TVirtualDataSet fields;
  std::vector<DefinedColumn> defined;
  std::string cell_text;
  for (const std::string& cell : cells) {
    DecodeUtf8OrKeep(cell, cell_text);
    if (cell_text.empty()) continue;
    std::string name = UniqueColumnName(cell_text, defined);
    // Fails for a name taken already ("A", "A[1]", "A").
    fields.AddFieldDef(name, FieldType::kString,
                       name == long_column ? kImportLongFieldSize : kImportFieldSize);
    defined.push_back({AnsiLowerCase(name), 0});
  }
  MemoryStream out;
  fields.SaveStructure(out);
  result.text = out.TakeBytes();

  // Every category's records follow the structure as the store will read it
  // back, not the header as it was meant.
  TVirtualDataSet stored;
  MemoryStream in(result.text);
  stored.LoadStructure(in, true);
  for (const FieldDef& def : stored.FieldDefs()) {
    result.field_sizes.push_back(static_cast<std::uint32_t>(def.size < 0 ? 0 : def.size));
  }
  return result;
}

// --- categories of the whole file ----------------------------------------------

// The categories in the order of their first line in the file, each with its
// records from every block in block order. Owns the records' memory.
class CategoryStore {
 public:
  struct Category {
    std::string name;
    std::vector<std::string_view> runs;  // record bytes, in file order
  };

  // Takes the block's categories and records over; false once the file has
  // more categories than allowed.
  bool Merge(ParsedBlock& block) {
    if (block.over_limit) return false;
    for (std::size_t i = 0; i < block.categories.size(); ++i) {
      std::size_t index;
      if (auto it = index_.find(block.categories[i]); it != index_.end()) {
        index = it->second;
      } else {
        if (categories_.size() >= static_cast<std::size_t>(kMaxImportCategories)) return false;
        index = categories_.size();
        categories_.push_back({block.categories[i], {}});
        index_.emplace(block.categories[i], index);
      }
      const std::string_view records = block.RecordsOf(i);
      if (!records.empty()) categories_[index].runs.push_back(records);
    }
    // The views stay valid: moving a buffer keeps its bytes where they are.
    if (!block.own_bytes.empty()) bytes_.push_back(std::move(block.own_bytes));
    records_ += block.records;
    return true;
  }

  const std::vector<Category>& categories() const { return categories_; }
  std::int64_t records() const { return records_; }
  // Where the parsers put the records.
  RecordChunks& chunks() { return chunks_; }

 private:
  RecordChunks chunks_;
  std::vector<Category> categories_;
  std::unordered_map<std::string, std::size_t> index_;
  std::deque<ByteBuffer> bytes_;
  std::int64_t records_ = 0;
};

// --- cutting blocks into records on worker threads ----------------------------

// Blocks go to the workers in file order and their results are merged in
// the same order, so the categories keep the order of their first line. At
// most threads + 1 blocks are on their way at once, which bounds the memory
// the file's text takes.
class ParsePipeline {
 public:
  ParsePipeline(const LineLayout& layout, int threads, CategoryStore& store)
      : layout_(layout), store_(store) {
    if (threads <= 0) {
      inline_parser_ = std::make_unique<BlockParser>(layout_, &store_.chunks());
      return;
    }
    max_in_flight_ = static_cast<std::size_t>(threads) + 1;
    for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { WorkerLoop(); });
  }

  ~ParsePipeline() { Stop(); }
  ParsePipeline(const ParsePipeline&) = delete;
  ParsePipeline& operator=(const ParsePipeline&) = delete;

  // A buffer for the next block, with the capacity of an earlier one when
  // one is free.
  ByteBuffer TakeBuffer() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (free_.empty()) return ByteBuffer();
    ByteBuffer buffer = std::move(free_.back());
    free_.pop_back();
    return buffer;
  }

  // Parses the block's bytes from skip on; false once the file has more
  // categories than allowed (reading can stop). Rethrows a worker's failure.
  bool Submit(ByteBuffer block, std::size_t skip) {
    if (inline_parser_) {
      ParsedBlock parsed;
      inline_parser_->Parse(block.view().substr(skip), parsed);
      over_limit_ = !store_.Merge(parsed);
      std::lock_guard<std::mutex> lock(mutex_);
      free_.push_back(std::move(block));
      return !over_limit_;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    while (submitted_ - merged_ >= max_in_flight_) {
      if (!MergeReady(lock)) return false;
      if (submitted_ - merged_ >= max_in_flight_) changed_.wait(lock);
    }
    tasks_.push_back({submitted_++, std::move(block), skip});
    work_.notify_one();
    return MergeReady(lock);
  }

  // Waits for every submitted block and merges it; false when the file has
  // more categories than allowed. Rethrows a worker's failure.
  bool Finish() {
    if (inline_parser_) return !over_limit_;
    std::unique_lock<std::mutex> lock(mutex_);
    while (merged_ < submitted_) {
      if (!MergeReady(lock)) return false;
      if (merged_ < submitted_) changed_.wait(lock);
    }
    return true;
  }

 private:
  struct Task {
    std::size_t index;
    ByteBuffer bytes;
    std::size_t skip;
  };

  // Merges the finished blocks that are next in file order; lock is held on
  // entry and on return but released while merging.
  bool MergeReady(std::unique_lock<std::mutex>& lock) {
    if (error_) std::rethrow_exception(error_);
    if (over_limit_) return false;
    for (auto it = done_.find(merged_); it != done_.end(); it = done_.find(merged_)) {
      std::unique_ptr<ParsedBlock> block = std::move(it->second);
      done_.erase(it);
      lock.unlock();
      const bool within = store_.Merge(*block);
      block.reset();
      lock.lock();
      ++merged_;
      if (!within) {
        over_limit_ = true;
        stopping_ = true;
        work_.notify_all();
        return false;
      }
    }
    return true;
  }

  void WorkerLoop() {
    BlockParser parser(layout_, &store_.chunks());
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      work_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (stopping_) return;
      Task task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      auto parsed = std::make_unique<ParsedBlock>();
      std::exception_ptr error;
      try {
        parser.Parse(task.bytes.view().substr(task.skip), *parsed);
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      if (error) {
        if (!error_) error_ = error;
        stopping_ = true;
        work_.notify_all();
      } else {
        done_[task.index] = std::move(parsed);
      }
      free_.push_back(std::move(task.bytes));
      changed_.notify_all();
    }
  }

  void Stop() noexcept {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
  }

  const LineLayout& layout_;
  CategoryStore& store_;
  std::unique_ptr<BlockParser> inline_parser_;
  std::size_t max_in_flight_ = 1;
  std::vector<std::thread> workers_;

  std::mutex mutex_;
  std::condition_variable work_;     // a task was queued, or stopping
  std::condition_variable changed_;  // a task finished
  std::deque<Task> tasks_;
  std::map<std::size_t, std::unique_ptr<ParsedBlock>> done_;
  std::vector<ByteBuffer> free_;
  std::size_t submitted_ = 0;
  std::size_t merged_ = 0;
  bool stopping_ = false;
  bool over_limit_ = false;
  std::exception_ptr error_;
};

// --- reading ------------------------------------------------------------------

std::unique_ptr<platform::SequentialFile> OpenCsv(const std::string& file) {
  platform::Env& env = platform::Env::Current();
  // Another process (the supplier's tool, a virus scanner) may hold the file
  // for a moment, as with every text file the program reads.
  for (int attempt = 1;; ++attempt) {
    try {
      return env.NewSequentialFile(file);
    } catch (const IoError&) {
      if (attempt >= kTextFileAttempts) throw;
    }
    env.SleepMs(kTextFileRetryMs);
  }
}

// The end of line 0 in text: its first CR or LF, or the end.
std::size_t FirstLineEnd(std::string_view text) {
  const std::size_t end = text.find_first_of("\r\n");
  return end == std::string_view::npos ? text.size() : end;
}

// --- writing ------------------------------------------------------------------

// Threads that write category files: small files written past the cache
// wait for the disk one by one, so several are written at once.
constexpr int kCategoryWriters = 8;

// A record file written as its head, runs of record bytes and its tail,
// past the operating system's cache: the store is written once, and a cache
// filled with a gigabyte of it would only have to be flushed again.
class RecordFileWriter {
 public:
  explicit RecordFileWriter(const std::string& path)
      : file_(platform::Env::Current().NewDirectFile(path)) {
    file_->Append(kRecordFileHead);
  }
  void Add(std::string_view records) { file_->Append(records); }
  void Finish() {
    file_->Append(kRecordFileTail);
    file_->Close();
  }

 private:
  std::unique_ptr<platform::WritableFile> file_;
};

[[noreturn]] void ThrowWriteFailure(const std::string& what, const IoError& error) {
  throw IoError(what + " kann nicht geschrieben werden.\r\n" + error.what(), error.code());
}

void WriteStructure(const std::string& staging, const std::string& text) {
  try {
    auto file = platform::Env::Current().NewWritableFile(staging + "csv.struct");
    file->Append(text);
    file->Close();
  } catch (const IoError& error) {
    ThrowWriteFailure("Die Strukturdatei \"csv.struct\"", error);
  }
}

// The category files to write: one per file name. Two categories whose
// names give the same file name (con and CON) share it, and, as files are
// written in the order of first appearance, the later one's records are what
// it holds; only that one is written.
struct CategoryFile {
  std::string name;
  std::size_t category;
};

std::vector<CategoryFile> CategoryFiles(const CategoryStore& store,
                                        const std::string& category_folder) {
  std::vector<CategoryFile> files;
  std::unordered_map<std::string, std::size_t> by_name;
  const auto& categories = store.categories();
  for (std::size_t i = 0; i < categories.size(); ++i) {
    // Named as in the source's own "files/" folder, where it will live.
    std::string name = EncodeCategoryFileName(category_folder, categories[i].name + ".file")
                           .substr(category_folder.size());
    if (auto it = by_name.find(name); it != by_name.end()) {
      files[it->second].category = i;
    } else {
      by_name.emplace(name, files.size());
      files.push_back({std::move(name), i});
    }
  }
  return files;
}

void WriteCategoryFile(const CategoryStore::Category& category, const std::string& path) {
  try {
    RecordFileWriter writer(path);
    for (std::string_view run : category.runs) writer.Add(run);
    writer.Finish();
  } catch (const IoError& error) {
    ThrowWriteFailure("Die Datei der Kategorie \"" + category.name + "\"", error);
  }
}

void WriteMainFile(const CategoryStore& store, const std::string& staging) {
  try {
    RecordFileWriter writer(staging + "main/main.file");
    for (const CategoryStore::Category& category : store.categories()) {
      for (std::string_view run : category.runs) writer.Add(run);
    }
    writer.Finish();
  } catch (const IoError& error) {
    ThrowWriteFailure("Die Datei \"main/main.file\"", error);
  }
}

// "main.file" on one thread, the category files on kCategoryWriters others:
// writing past the cache, each thread mostly waits for the disk. A failure of a category file
// is reported before one of "main.file", as the store writes them first.
void WriteRecordFiles(const CategoryStore& store, const std::string& staging,
                      const std::string& category_folder, int threads) {
  const std::vector<CategoryFile> files = CategoryFiles(store, category_folder);
  if (threads <= 0) {
    for (const CategoryFile& file : files) {
      WriteCategoryFile(store.categories()[file.category], staging + "files/" + file.name);
    }
    WriteMainFile(store, staging);
    return;
  }
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex error_mutex;
  std::exception_ptr category_error;
  std::size_t category_error_index = files.size();
  auto write_categories = [&] {
    for (std::size_t i = next++; i < files.size() && !failed; i = next++) {
      try {
        WriteCategoryFile(store.categories()[files[i].category],
                          staging + "files/" + files[i].name);
      } catch (...) {
        std::lock_guard<std::mutex> lock(error_mutex);
        // The first category in the store's order is the one to report.
        if (i < category_error_index) {
          category_error_index = i;
          category_error = std::current_exception();
        }
        failed = true;
      }
    }
  };
  std::vector<std::thread> writers;
  for (int i = 0; i < kCategoryWriters; ++i) writers.emplace_back(write_categories);
  std::exception_ptr main_error;
  try {
    WriteMainFile(store, staging);
  } catch (...) {
    main_error = std::current_exception();
  }
  for (std::thread& writer : writers) writer.join();
  if (category_error) std::rethrow_exception(category_error);
  if (main_error) std::rethrow_exception(main_error);
}

// Puts the previous setup back when the import does not finish.
class SetupGuard {
 public:
  SetupGuard(const std::string& source_folder, const SetupSnapshot& snapshot)
      : source_folder_(source_folder), snapshot_(snapshot) {}
  ~SetupGuard() {
    if (released_) return;
    try {
      RestoreSetup(source_folder_, snapshot_);
    } catch (...) {
      // The import's own failure is the one to report.
    }
  }
  SetupGuard(const SetupGuard&) = delete;
  SetupGuard& operator=(const SetupGuard&) = delete;
  void Release() { released_ = true; }

 private:
  const std::string& source_folder_;
  const SetupSnapshot& snapshot_;
  bool released_ = false;
};

}  // namespace

SetupSnapshot CaptureSetup(const std::string& source_folder) {
  SetupSnapshot snapshot;
  snapshot.taken = true;
  const std::string file = SetupFile(source_folder);
  platform::Env& env = platform::Env::Current();
  if (!FileExists(file)) return snapshot;
  for (int attempt = 1;; ++attempt) {
    try {
      snapshot.bytes = env.ReadFile(file);
      snapshot.existed = true;
      return snapshot;
    } catch (const IoError&) {
      if (attempt >= kTextFileAttempts) throw;
    }
    env.SleepMs(kTextFileRetryMs);
  }
}

void RestoreSetup(const std::string& source_folder, const SetupSnapshot& snapshot) {
  if (!snapshot.taken) return;
  const std::string file = SetupFile(source_folder);
  if (snapshot.existed) {
    ReplaceFileAtomically(file, snapshot.bytes);
    return;
  }
  platform::Env& env = platform::Env::Current();
  if (env.Kind(file) != platform::EntryKind::kMissing) env.DeleteFile(file);
}

ImportResult ImportCsv(const ImportInput& input) {
  CheckSourceName(input.source_name);
  const std::string source_folder =
      IncludeTrailingSlash(input.store_root) + input.source_name + "/";
  SetupGuard setup_guard(source_folder, input.previous_setup);
  ForceFolder(source_folder);
  const TCSVSetup setup = ReadSetup(source_folder);
  const std::string long_column = LongDescriptionColumn(setup.DescriptionLong);

  if (!FileExists(input.csv_file)) {
    // The store would be left without a structure; saving it is what fails.
    throw Exception(Utf8ToAnsi("Operation bei geschlossener Datenmenge nicht ausführbar"));
  }
  std::unique_ptr<platform::SequentialFile> file = OpenCsv(input.csv_file);
  CsvBlockReader reader(*file, input.block_size);
  ByteBuffer first;
  if (!reader.Next(first)) {
    throw Exception(Utf8ToAnsi("Operation bei geschlossener Datenmenge nicht ausführbar"));
  }

  ImportStaging staging(source_folder);
  const std::size_t header_end = FirstLineEnd(first.view());
  const Structure structure = BuildStructure(first.view().substr(0, header_end), long_column);
  WriteStructure(staging.folder(), structure.text);

  LineLayout layout;
  layout.separator = structure.separator;
  // Any negative column means none: only -1 is ever written.
  layout.category_column = setup.CategoryCol < 0 ? -1 : setup.CategoryCol;
  layout.category_from_first_word = setup.CategoryFromFirstWord;
  layout.field_sizes = structure.field_sizes;
  layout.max_categories = static_cast<std::size_t>(kMaxImportCategories);

  using Clock = std::chrono::steady_clock;
  auto since = [](Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  const Clock::time_point parse_start = Clock::now();
  int threads = input.parse_threads;
  if (threads < 0) {
    // More threads than cores only contend; beyond four the disk is the limit.
    threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
  }
  CategoryStore store;
  bool within_limit;
  {
    ParsePipeline pipeline(layout, threads, store);
    within_limit = pipeline.Submit(std::move(first), header_end);
    while (within_limit) {
      ByteBuffer block = pipeline.TakeBuffer();
      if (!reader.Next(block)) break;
      within_limit = pipeline.Submit(std::move(block), 0);
    }
    if (within_limit) within_limit = pipeline.Finish();
  }
  file.reset();

  ImportResult result;
  result.parse_seconds = since(parse_start);
  if (!within_limit) {
    result.error_text = CategoryLimitMessage();
    return result;  // the guards remove the staging folder and restore the setup
  }

  const Clock::time_point write_start = Clock::now();
  WriteRecordFiles(store, staging.folder(), source_folder + "files/", threads);
  result.write_seconds = since(write_start);
  const Clock::time_point commit_start = Clock::now();
  staging.Commit(input.durable);
  setup_guard.Release();
  result.commit_seconds = since(commit_start);

  result.success = true;
  result.records = store.records();
  result.categories = static_cast<std::int64_t>(store.categories().size());
  return result;
}

}  // namespace av
