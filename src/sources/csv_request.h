// TCSVRequest: the data root, the list of sources and the current source.
// Every part of the program reaches the sources through it. The source list
// file "DeliveryList.txt" is read again before every change, so the file, not
// the copy in memory, is the reference.
//
// Main thread only (the import job gets what it needs when it starts).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "common/file_routines.h"
#include "sources/csv_import.h"

namespace av {

class TAPIAccess;
class TCustomDataObj;
class TVirtualDataSet;

inline constexpr std::string_view kSourceListFile = "DeliveryList.txt";
inline constexpr std::string_view kLastSourceKey = "TCSVRequest.LastDelivery";
// Below the documents folder.
inline constexpr std::string_view kDataRootPath = "OV-ClientRoot/default/TCSVRequest.Root/";

// Throws an Exception with a German message when name cannot be a source
// folder below the data root: empty, "." or "..", or holding a path separator
// or a control character.
void CheckSourceName(std::string_view name);

class TCSVRequest {
 public:
  // The data root below the platform's documents folder. Throws Exception
  // "Systemfehler:\r\n" + the system's text when that folder is unknown.
  TCSVRequest();
  // An explicit data root (the command-line tool's --root, tests).
  explicit TCSVRequest(const std::string& root);
  ~TCSVRequest();

  TCSVRequest(const TCSVRequest&) = delete;
  TCSVRequest& operator=(const TCSVRequest&) = delete;

  // The data root, with trailing "/".
  const std::string& Root() const { return root_; }
  // Copy of "DeliveryList.txt" as last read.
  const StringList& SourceList() const { return source_list_; }
  const std::string& CurrentSource() const { return current_source_; }
  void SetCurrentSource(const std::string& name) { current_source_ = name; }

  // Root + CurrentSource + "/"; throws for an unusable current source.
  std::string SourceFolder() const;
  // SourceFolder + "files/".
  std::string CategoryFolder() const;

  // CurrentSource := the last used entry of the list, or empty.
  void SelectLastSource();
  // Reloads the list, copies it into strings when given, answers the last
  // used index.
  int LoadSourceList(StringList* strings = nullptr);
  void AddSource(const std::string& name);
  // Deletes the source's folder and its first list entry (ignoring case).
  // Answers whether the folder was deleted completely.
  bool RemoveSource(const std::string& name);
  void SetLastSource(const std::string& name);
  void SetLastSourceIndex(int index);

  // The name a new source gets: name, or name + "[n]" with the smallest n
  // while a folder of that name exists and the list already holds it.
  std::string UniqueSourceName(const std::string& name);
  // The folder of a source, without trailing "/": Root + name, or the
  // existing folder whose name equals it ignoring case, since source names
  // compare ignoring case everywhere.
  std::string FolderOf(const std::string& name) const;
  // Whether the list holds name (ignoring case).
  bool HasSource(std::string_view name) const;

  // (HighlightBold, HighlightNotZero) of the current source's setup: the
  // columns the grid emphasises.
  std::pair<std::string, std::string> ReadHighlightColumns() const;

  // --- background jobs ---
  // The job runner, owned by whoever created both (the main window); none
  // until set.
  void SetJobs(TAPIAccess* jobs) { jobs_ = jobs; }
  TAPIAccess* Jobs() const { return jobs_; }
  // Submits any job (import, category view, search, suggestions) to runner,
  // which counts it in PendingJobs until its OnDone handler has run on the
  // main thread. The job's inputs and OnDone must be filled in; from here on
  // the job belongs to the runner.
  void RunJob(TAPIAccess& runner, std::unique_ptr<TCustomDataObj> job, const std::string& job_name);

  // --- import ---
  // Receives the finished import job (a TCSVReaderAPI) and its job name on
  // the main thread; the job is freed after it returns.
  using ImportHandler = std::function<void(TCustomDataObj& job, const std::string& job_name)>;
  // Starts the import of file into the source on the job runner (Jobs()
  // must be set; throws Exception otherwise). previous_setup is "setup.txt"
  // as the caller found it before writing the setup of this import
  // (CaptureSetup); a failed import puts it back. context comes back in the
  // job's CallerContext. handler runs when the job has finished; it reads
  // Success and ErrorText.
  void StartImport(const std::string& source_name, const std::string& file, ImportHandler handler,
                   SetupSnapshot previous_setup = {},
                   const std::array<std::uint8_t, 16>& context = {});

  // --- categories ---
  // The current source's categories: list receives the full path of every
  // file directly in CategoryFolder, its file name decoded
  // (DecodeCategoryFileName), in the folder's order (the caller sorts).
  // dataset is closed and gets the source's field structure from
  // "csv.struct", open and empty. Throws Exception when the source has no
  // readable "csv.struct", and the folder's IoError when "files/" cannot be
  // read.
  // Also drops the rows collected for sending: they have the structure of
  // the source shown before.
  void ListCategories(StringList& list, TVirtualDataSet& dataset);

  // --- sending articles to the host ---
  // Rows collected for one send (F7) or held in the basket; inactive until
  // the first AddRow gives it a structure.
  TVirtualDataSet& OutgoingRows() const { return *outgoing_rows_; }
  // Copies the dataset's current row into OutgoingRows (nothing when the
  // dataset is OutgoingRows itself).
  void AddRow(TVirtualDataSet& dataset);
  // Sends every row of OutgoingRows as one document to the host, the values
  // picked by the current source's setup, prices as the host's open
  // document wants them. With empty_after_send the rows are dropped once the
  // document is built. Answers whether the host took the document.
  bool SendCollected(bool empty_after_send);
  // The setup's five field lists as taken at the last send: Description1,
  // DescriptionLong, PartNumber, Price, PartUnit.
  const std::array<std::string, 5>& SentColumnNames() const { return sent_column_names_; }

 private:
  void Init(const std::string& root);
  void ReloadList();
  void SaveList();
  std::string ListFile() const { return root_ + std::string(kSourceListFile); }
  // OnDone of an import job: hands it to the handler given to StartImport.
  void ImportFinished(TCustomDataObj& job, const std::string& job_name,
                      const ImportHandler& handler);

  std::string root_;
  StringList source_list_;
  std::string current_source_;
  TAPIAccess* jobs_ = nullptr;
  std::unique_ptr<TVirtualDataSet> outgoing_rows_;
  std::array<std::string, 5> sent_column_names_;
};

}  // namespace av
