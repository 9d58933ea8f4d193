// The search history of a search box: the box's word store, the history file
// it is kept in, and the operations that read, write, clear and extend it.
// The window's search box owns one SearchHistory and draws its proposals
// from Store(); everything that needs no window lives here.
//
// SearchHistoryGroup holds what all boxes share: the folder and name of the
// history files and the list of live boxes, so that a box that changed the
// file can make the others read it again. The program uses one group,
// Global(); tests make their own.
//
// History file: HistoryFolder + "SuggestFind/" + HistoryName + ".SFH" +
// history number + ".TXT" (without a name: "SFH" + number + ".TXT"). It
// holds the store's words in ascending order, each followed by CR LF, as
// Windows-1252 bytes. When read, a line ends at CR, LF, CR LF or a NUL byte.
//
// Threads: SearchHistory and the settings of the group are for the main
// thread only (the suggestion index job hands its words over in its
// completion, on the main thread). The group's list of boxes is guarded by
// its own lock.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "search/word_store.h"

namespace av {

class SearchHistory;

// A history file larger than this after writing is deleted, and its store
// starts again empty.
inline constexpr std::uint64_t kMaxHistoryFileSize = 12582912;  // 12 MiB

// The file's bytes for a store: every word followed by CR LF.
std::string HistoryFileText(const WordStore& store);
// Adds the lines of a history file's bytes to store. Empty lines are no
// words.
void ReadHistoryFileText(std::string_view text, WordStore& store);

class SearchHistoryGroup {
 public:
  // The group of the program's search boxes.
  static SearchHistoryGroup& Global();

  SearchHistoryGroup();
  // Boxes must have left the group before.
  ~SearchHistoryGroup();
  SearchHistoryGroup(const SearchHistoryGroup&) = delete;
  SearchHistoryGroup& operator=(const SearchHistoryGroup&) = delete;

  // The folder of the history files, with a trailing "/" (added when
  // missing). Empty: the program's own folder.
  const std::string& HistoryFolder() const { return folder_; }
  void SetHistoryFolder(std::string_view folder);
  // Setting the name to empty empties every box (its store, text and
  // proposals, without saving).
  const std::string& HistoryName() const { return name_; }
  void SetHistoryName(std::string_view name);

  // The history file of a history number. Creates the folder "SuggestFind/"
  // when missing; a folder that cannot be created is left to fail the read
  // or write that follows, which the history takes as no file.
  std::string HistoryFileName(int number) const;

  // Boxes in the group now.
  std::size_t BoxCount() const;

 private:
  friend class SearchHistory;
  void Register(SearchHistory& box);
  void Unregister(SearchHistory& box);
  // Runs LoadHistory of every box but except.
  void LoadOthers(const SearchHistory* except);

  std::string folder_;
  std::string name_;
  mutable std::mutex mutex_;  // guards boxes_
  std::vector<SearchHistory*> boxes_;
};

class SearchHistory {
 public:
  // The history number of a box without a history file.
  static constexpr int kNoHistory = -1;

  // Joins the group, which must outlive the box.
  explicit SearchHistory(SearchHistoryGroup& group = SearchHistoryGroup::Global());
  ~SearchHistory();
  SearchHistory(const SearchHistory&) = delete;
  SearchHistory& operator=(const SearchHistory&) = delete;

  // Called whenever the box's text, drop-down and last proposals are to be
  // emptied; the window's box sets it.
  void SetViewResetHandler(std::function<void()> handler) { view_reset_ = std::move(handler); }

  int HistoryNumber() const { return number_; }
  const WordStore& Store() const { return store_; }
  // Whether the store holds what the file held when it was last read or
  // written.
  bool Loaded() const { return loaded_; }
  bool InBulk() const { return bulk_; }
  // The box's history file (see the group).
  std::string FileName() const { return group_.HistoryFileName(number_); }

  // A different number: takes it, marks the store as not loaded and empties
  // the view. The same number changes nothing, so after the folder changed
  // the store follows the new folder at the next LoadHistory.
  void SelectHistory(int number);
  // With a history name and an existing file: reads the file into a new
  // store, unless the store is loaded, not empty and still of the size it
  // had then. Otherwise empties the box as ClearHistory does, without
  // saving.
  void LoadHistory();
  // With a history number: writes the store when it changed since it was
  // last read or written, or is empty. A file that would exceed
  // kMaxHistoryFileSize is deleted instead and the store emptied. Write
  // errors are ignored; the store stays in memory.
  void SaveHistory();
  // Empties the store and the view, then SaveHistory (an empty file).
  void ClearHistory();
  // Empties the store and the view without saving (a box set up for another
  // source).
  void EmptyWithoutSaving();

  // Adds the words (trimmed; empty ones skipped) that the store lacks, when
  // number is this box's history number. Unless part of a bulk (bulk given
  // and between BeginBulkAdd and EndBulkAdd): reads the file first, then
  // saves and makes every other box of the group LoadHistory.
  void AddHistoryWords(int number, bool bulk, const std::vector<std::string>& words);
  // A bulk of additions: one read before, one save and refresh after.
  void BeginBulkAdd();
  void EndBulkAdd();

 private:
  // LoadHistory; the loads before an addition keep the view, since the text
  // in the box is what is being added.
  void Load(bool reset_view);
  void Empty(bool reset_view);
  void ResetView();

  SearchHistoryGroup& group_;
  int number_ = kNoHistory;
  WordStore store_;
  bool loaded_ = false;
  std::size_t loaded_count_ = 0;  // the store's size when last read or written
  bool bulk_ = false;
  std::function<void()> view_reset_;
};

}  // namespace av
