/*
 * Keeps each search box's words in a history file shared with other boxes. HistoryFileText and
 * ReadHistoryFileText turn a store into CRLF lines and back. SearchHistoryGroup is one
 * process-wide registry, guarded by a mutex, that builds file names from folder, optional name and
 * number. Each SearchHistory registers while it lives, loads its file on demand, saves after
 * adding words and then has the group reload every other box. loaded_count_ records the store size
 * at the last load or save, so unchanged stores are neither reread nor rewritten; bulk adds defer
 * the save until EndBulkAdd.
 */
#include "search/search_history.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "common/file_routines.h"
#include "common/paths.h"
#include "platform/env.h"

namespace av {
namespace {

constexpr std::string_view kSubFolder = "SuggestFind/";

}  // namespace

std::string HistoryFileText(const WordStore& store) {
  std::size_t size = 0;
  // Two bytes for each CRLF, so the reserve matches the final length exactly.
  for (const std::string& word : store) size += word.size() + 2;
  std::string text;
  text.reserve(size);
  for (const std::string& word : store) {
    text += word;
    text += "\r\n";
  }
  return text;
}

void ReadHistoryFileText(std::string_view text, WordStore& store) {
  std::vector<std::string> words;
  std::size_t start = 0;
  const std::size_t n = text.size();
  while (start < n) {
    std::size_t end = start;
    while (end < n && text[end] != '\r' && text[end] != '\n' && text[end] != '\0') ++end;
    // A line ends at CR, LF or NUL, and empty lines are dropped: "a\r\n\r\nb" yields a and b.
    if (end > start) words.emplace_back(text.substr(start, end - start));
    // CRLF counts as one break; a lone CR or LF is one break too.
    if (end + 1 < n && text[end] == '\r' && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  store.InsertAll(std::move(words));
}

// --- SearchHistoryGroup -------------------------------------------------------

SearchHistoryGroup& SearchHistoryGroup::Global() {
  static SearchHistoryGroup group;
  return group;
}

SearchHistoryGroup::SearchHistoryGroup() = default;
SearchHistoryGroup::~SearchHistoryGroup() = default;

void SearchHistoryGroup::SetHistoryFolder(std::string_view folder) {
  folder_ = IncludeTrailingSlash(folder);
}

void SearchHistoryGroup::SetHistoryName(std::string_view name) {
  name_ = std::string(name);
  // Only an empty name empties every registered box, without writing; Load then reads nothing
  // either, since it needs a name.
  if (!name_.empty()) return;
  std::lock_guard lock(mutex_);
  for (SearchHistory* box : boxes_) box->EmptyWithoutSaving();
}

std::string SearchHistoryGroup::HistoryFileName(int number) const {
  const std::string folder =
      (folder_.empty() ? platform::Env::Current().ProgramFolder() : folder_) +
      std::string(kSubFolder);
  try {
    ForceFolder(folder);
  } catch (const std::exception&) {
    // Reading then finds no file and writing fails, both of which the
    // history takes in its stride.
  }
  std::string file = folder;
  if (!name_.empty()) file += name_ + ".";
  // With the name Kunden and number 2 the file is <folder>SuggestFind/Kunden.SFH2.TXT; without a
  // name it is <folder>SuggestFind/SFH2.TXT.
  file += "SFH" + std::to_string(number) + ".TXT";
  return file;
}

std::size_t SearchHistoryGroup::BoxCount() const {
  std::lock_guard lock(mutex_);
  return boxes_.size();
}

void SearchHistoryGroup::Register(SearchHistory& box) {
  std::lock_guard lock(mutex_);
  boxes_.push_back(&box);
}

void SearchHistoryGroup::Unregister(SearchHistory& box) {
  std::lock_guard lock(mutex_);
  boxes_.erase(std::remove(boxes_.begin(), boxes_.end(), &box), boxes_.end());
}

void SearchHistoryGroup::LoadOthers(const SearchHistory* except) {
  std::lock_guard lock(mutex_);
  for (SearchHistory* box : boxes_) {
    // The box that just saved is skipped; the others reread their files, so boxes on the same
    // number see the new words.
    if (box != except) box->LoadHistory();
  }
}

// --- SearchHistory --------------------------------------------------------------

SearchHistory::SearchHistory(SearchHistoryGroup& group) : group_(group) {
  group_.Register(*this);
}

SearchHistory::~SearchHistory() {
  group_.Unregister(*this);
}

void SearchHistory::SelectHistory(int number) {
  // Reselecting the current number keeps the store; a new number marks it unloaded, so the next
  // Load reads that number's file.
  if (number == number_) return;
  number_ = number;
  loaded_ = false;
  ResetView();
}

void SearchHistory::LoadHistory() {
  Load(true);
}

void SearchHistory::Load(bool reset_view) {
  // No file is ever written for kNoHistory, so there is none to read.
  if (!group_.HistoryName().empty() && number_ != kNoHistory) {
    platform::Env& env = platform::Env::Current();
    const std::string file = FileName();
    try {
      if (env.FileExists(file)) {
        // Reread unless the store is non-empty and its size still equals what was last loaded or
        // saved, so nothing was added since.
        if (!(loaded_ && !store_.Empty() && store_.Size() == loaded_count_)) {
          WordStore fresh;
          ReadHistoryFileText(env.ReadFile(file), fresh);
          store_.Swap(fresh);
        }
        loaded_ = true;
        loaded_count_ = store_.Size();
        return;
      }
    } catch (const std::exception&) {
      // A file that cannot be read counts as none.
    }
  }
  // No name, kNoHistory, a missing file or a read error all leave an empty store.
  Empty(reset_view);
}

void SearchHistory::SaveHistory() {
  if (number_ == kNoHistory) return;
  // An unchanged non-empty store is not written again; an empty one always is, so ClearHistory
  // writes an empty file.
  if (store_.Size() == loaded_count_ && !store_.Empty()) return;
  platform::Env& env = platform::Env::Current();
  const std::string file = FileName();
  const std::string text = HistoryFileText(store_);
  if (text.size() > kMaxHistoryFileSize) {
    // Writing it only to delete it again leaves the same: no file and an
    // empty store.
    try {
      if (env.FileExists(file)) env.DeleteFile(file);
    } catch (const std::exception&) {
      // Ignored like every write error of the history.
    }
    store_.Clear();
    loaded_ = false;
    loaded_count_ = 0;
    return;
  }
  try {
    ReplaceFileAtomically(file, text);
  } catch (const std::exception&) {
    return;  // the store stays in memory for the proposals
  }
  // The store is what the file holds now: the next load need not read it
  // again, and an unchanged store need not be written again.
  loaded_ = true;
  loaded_count_ = store_.Size();
}

void SearchHistory::ClearHistory() {
  Empty(true);
  SaveHistory();
}

void SearchHistory::EmptyWithoutSaving() {
  Empty(true);
}

void SearchHistory::Empty(bool reset_view) {
  store_.Clear();
  loaded_ = false;
  loaded_count_ = 0;
  if (reset_view) ResetView();
}

void SearchHistory::ResetView() {
  if (view_reset_) view_reset_();
}

void SearchHistory::AddHistoryWords(int number, bool bulk, const std::vector<std::string>& words) {
  if (number != number_) return;
  // In bulk mode BeginBulkAdd did the load, and EndBulkAdd does the save and the reload of the
  // other boxes.
  const bool in_bulk = bulk && bulk_;
  // Loading first merges the new words into what other boxes may have written to the file since.
  if (!in_bulk) Load(false);
  std::vector<std::string> trimmed;
  trimmed.reserve(words.size());
  for (const std::string& word : words) {
    std::string t = Trim(word);
    if (!t.empty()) trimmed.push_back(std::move(t));
  }
  store_.InsertAll(std::move(trimmed));
  if (!in_bulk) {
    SaveHistory();
    group_.LoadOthers(this);
  }
}

void SearchHistory::BeginBulkAdd() {
  if (bulk_) return;
  Load(false);
  bulk_ = true;
}

void SearchHistory::EndBulkAdd() {
  if (!bulk_) return;
  bulk_ = false;
  SaveHistory();
  group_.LoadOthers(this);
}

}  // namespace av
