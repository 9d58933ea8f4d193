/*
 * Keeps the list of sources under one data root and works on the selected source within it. Init
 * creates the root, points settings at it and loads the list; AddSource and RemoveSource reload
 * the list before changing it and save it afterwards. SourceFolder and CategoryFolder build their
 * paths from current_source_, which SelectLastSource sets from the stored index. StartImport hands
 * a TCSVReaderAPI job to the job manager, ListCategories reads a source's structure and its record
 * file names, and AddRow collects rows for SendCollected.
 */
#include "sources/csv_request.h"

#include "common/code_page.h"
#include "common/error.h"
#include "common/file_naming.h"
#include "common/paths.h"
#include "common/settings.h"
#include "engine/virtual_dataset.h"
#include "hostlink/article_transfer.h"
#include "jobs/api_access.h"
#include "jobs/custom_data_obj.h"
#include "platform/env.h"
#include "sources/csv_reader_api.h"
#include "sources/csv_setup.h"

namespace av {

// Rejects an empty name, "." and "..", and any name holding a slash, a backslash or a byte below
// 32, such as "a/b", so the name stays one folder directly below the root.
void CheckSourceName(std::string_view name) {
  bool bad = name.empty() || name == "." || name == "..";
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 32) bad = true;
  }
  if (bad) {
    throw Exception(Utf8ToAnsi("Ungültiger Name für eine Quelle: \"") + std::string(name) + "\"");
  }
}

// Uses the data root below the documents folder; a failure to find that folder is rethrown as an
// Exception carrying the system's message.
TCSVRequest::TCSVRequest() {
  std::string documents;
  try {
    documents = platform::Env::Current().DocumentsFolder();
  } catch (const std::exception& error) {
    throw Exception(std::string("Systemfehler:\r\n") + error.what());
  }
  Init(IncludeTrailingSlash(documents) + std::string(kDataRootPath));
}

TCSVRequest::TCSVRequest(const std::string& root) {
  Init(root);
}

TCSVRequest::~TCSVRequest() = default;

// An empty root throws IoError code 3 before any folder is made; otherwise the root is created and
// used for settings before the source list is loaded.
void TCSVRequest::Init(const std::string& root) {
  outgoing_rows_ = std::make_unique<TVirtualDataSet>();
  if (root.empty()) throw IoError("Verzeichnis kann nicht erstellt werden", 3);
  ForceFolder(root);
  UseSettingsFolder(root);
  root_ = IncludeTrailingSlash(root);
  LoadListRetrying(source_list_, ListFile());
}

// Checks the name on every call, so with no source selected (an empty name) this throws.
std::string TCSVRequest::SourceFolder() const {
  CheckSourceName(current_source_);
  return root_ + current_source_ + "/";
}

std::string TCSVRequest::CategoryFolder() const {
  return SourceFolder() + "files/";
}

// Loads into a separate list so that a failed load leaves the current list as it was.
void TCSVRequest::ReloadList() {
  StringList fresh;
  LoadListRetrying(fresh, ListFile());
  source_list_ = std::move(fresh);
}

void TCSVRequest::SaveList() {
  SaveListRetrying(source_list_, ListFile());
}

// Prefers the exact path when anything exists there; otherwise takes the first non-file entry of
// the root whose name matches regardless of case, so "acme" finds "ACME". With no match, the
// missing exact path is returned.
std::string TCSVRequest::FolderOf(const std::string& name) const {
  platform::Env& env = platform::Env::Current();
  if (env.Kind(root_ + name) != platform::EntryKind::kMissing) return root_ + name;
  try {
    for (const auto& entry : env.ListFolder(ExcludeTrailingSlash(root_))) {
      if (entry.kind != platform::EntryKind::kFile && AnsiSameText(entry.name, name)) {
        return root_ + entry.name;
      }
    }
  } catch (const IoError&) {
    // An unreadable root holds no folder we could match.
  }
  return root_ + name;
}

// Any failure, and a stored index outside the list, leave no source selected instead of throwing.
void TCSVRequest::SelectLastSource() {
  try {
    ReloadList();
    const int index = ReadModeInteger(kLastSourceKey, 0);
    if (index >= 0 && static_cast<std::size_t>(index) < source_list_.size()) {
      current_source_ = source_list_[static_cast<std::size_t>(index)];
    } else {
      current_source_.clear();
    }
  } catch (const std::exception&) {
    current_source_.clear();
  }
}

int TCSVRequest::LoadSourceList(StringList* strings) {
  ReloadList();
  if (strings) *strings = source_list_;
  return ReadModeInteger(kLastSourceKey, 0);
}

// Reloads first so entries saved since the last load are kept; a name that is already listed is
// appended again.
void TCSVRequest::AddSource(const std::string& name) {
  CheckSourceName(name);
  ReloadList();
  source_list_.push_back(name);
  SaveList();
}

// The folder is deleted before the list is touched, and the list is saved even when the deletion
// failed; only the first entry that matches regardless of case is removed.
bool TCSVRequest::RemoveSource(const std::string& name) {
  CheckSourceName(name);
  const bool deleted = DeleteFolderContents(FolderOf(name), true);
  ReloadList();
  for (auto it = source_list_.begin(); it != source_list_.end(); ++it) {
    if (AnsiSameText(*it, name)) {
      source_list_.erase(it);
      break;
    }
  }
  SaveList();
  return deleted;
}

void TCSVRequest::SetLastSourceIndex(int index) {
  WriteModeInteger(kLastSourceKey, index);
}

// Searches the list as last loaded; a name not in it leaves the stored index unchanged.
void TCSVRequest::SetLastSource(const std::string& name) {
  for (std::size_t i = 0; i < source_list_.size(); ++i) {
    if (AnsiSameText(source_list_[i], name)) {
      SetLastSourceIndex(static_cast<int>(i));
      return;
    }
  }
}

bool TCSVRequest::HasSource(std::string_view name) const {
  for (const auto& entry : source_list_) {
    if (AnsiSameText(entry, name)) return true;
  }
  return false;
}

// A suffix is tried only while the candidate is both listed and has a folder; each try builds on
// the original name, so "Parts" becomes "Parts[1]", then "Parts[2]". An empty name comes back
// unchanged.
std::string TCSVRequest::UniqueSourceName(const std::string& name) {
  ReloadList();
  std::string candidate = name;
  platform::Env& env = platform::Env::Current();
  for (int n = 1;
       !candidate.empty() && env.FolderExists(FolderOf(candidate)) && HasSource(candidate); ++n) {
    candidate = name + "[" + std::to_string(n) + "]";
  }
  return candidate;
}

std::pair<std::string, std::string> TCSVRequest::ReadHighlightColumns() const {
  TCSVSetup setup = ReadSetup(SourceFolder());
  return {std::move(setup.HighlightBold), std::move(setup.HighlightNotZero)};
}

void TCSVRequest::RunJob(TAPIAccess& runner, std::unique_ptr<TCustomDataObj> job,
                         const std::string& job_name) {
  runner.Submit(std::move(job), job_name);
}

// Throws before any job is created when no job manager is set or CheckSourceName rejects the name.
void TCSVRequest::StartImport(const std::string& source_name, const std::string& file,
                              ImportHandler handler, SetupSnapshot previous_setup,
                              const std::array<std::uint8_t, 16>& context) {
  if (jobs_ == nullptr) throw Exception("TCSVRequest: kein Job-Verwalter gesetzt");
  CheckSourceName(source_name);
  auto job = std::make_unique<TCSVReaderAPI>();
  job->CsvFileName = file;
  job->SourceName = source_name;
  job->StoreRoot = root_;
  job->CallerContext = context;
  job->PreviousSetup = std::move(previous_setup);
  // Each import keeps its own handler, so an import started while another
  // runs cannot take over the other's completion.
  job->OnDone = [this, handler = std::move(handler)](TCustomDataObj& done,
                                                     const std::string& job_name) {
    ImportFinished(done, job_name, handler);
  };
  RunJob(*jobs_, std::move(job), TCSVReaderAPI::kJobName);
}

void TCSVRequest::ImportFinished(TCustomDataObj& job, const std::string& job_name,
                                 const ImportHandler& handler) {
  if (handler) handler(job, job_name);
}

// Both outputs are cleared first, so a throw leaves an empty list and a dataset without fields.
// Entries of files/ that are neither file nor folder count only when they exist as files.
void TCSVRequest::ListCategories(StringList& list, TVirtualDataSet& dataset) {
  list.clear();
  dataset.Close();
  dataset.ClearFieldDefs();
  platform::Env& env = platform::Env::Current();
  const std::string struct_file = SourceFolder() + "csv.struct";
  // Without its structure a source cannot be shown at all; say so instead of
  // showing a grid without columns.
  if (!env.FileExists(struct_file) || !dataset.LoadStructure(struct_file, true)) {
    throw Exception("Die Quelle \"" + current_source_ +
                    "\" hat keine lesbare Strukturdatei \"csv.struct\". Bitte importieren Sie "
                    "sie neu.");
  }
  const std::string folder = CategoryFolder();
  for (const platform::FolderEntry& entry : env.ListFolder(folder)) {
    if (entry.kind == platform::EntryKind::kFolder) continue;
    if (entry.kind != platform::EntryKind::kFile && !env.FileExists(folder + entry.name)) continue;
    list.push_back(DecodeCategoryFileName(folder + entry.name));
  }
  // Closed first: an open dataset keeps its fields.
  outgoing_rows_->Close();
  outgoing_rows_->ClearFieldDefs();
}

// Ignores the outgoing set itself as a source. The first row after the set was closed gives it the
// structure of dataset; later rows are appended to that structure.
void TCSVRequest::AddRow(TVirtualDataSet& dataset) {
  if (&dataset == outgoing_rows_.get()) return;
  if (!outgoing_rows_->Active()) {
    outgoing_rows_->ClearFieldDefs();
    outgoing_rows_->CopyStructure(dataset);
  }
  outgoing_rows_->AppendCurrentFrom(dataset);
}

// Reads the source's setup on each call and keeps the sent column groups in sent_column_names_.
// Returns true only when the build did not fail and the host answered.
bool TCSVRequest::SendCollected(bool empty_after_send) {
  TPutOVParser parser;
  parser.dataset = outgoing_rows_.get();
  const TCSVSetup setup = ReadSetup(SourceFolder());
  sent_column_names_ = {setup.Description1, setup.DescriptionLong, setup.PartNumber, setup.Price,
                        setup.PartUnit};
  parser.Description1Fields = setup.Description1;
  parser.DescriptionLongFields = setup.DescriptionLong;
  parser.PartNumberFields = setup.PartNumber;
  parser.PriceFields = setup.Price;
  parser.PartUnitFields = setup.PartUnit;
  parser.PriceFactor = setup.PriceFactor;
  parser.EmptyAfterSend = empty_after_send;
  parser.PlainPrices = ReadCurrentOrder().InternalType3;
  parser.Run("TCSVRequest");
  return !parser.BuildFailed() && parser.HostAnswered();
}

}  // namespace av
