// artikel search: the main window's word search from the command line. The
// search job runs on the job runner exactly as the window starts it, and
// its result is printed as CSV in the export format, in result order.
#include <cstdio>
#include <iostream>
#include <optional>

#include "commands.h"
#include "common/code_page.h"
#include "common/error.h"
#include "common/paths.h"
#include "engine/csv_export.h"
#include "engine/stream.h"
#include "engine/virtual_dataset.h"
#include "jobs/api_access.h"
#include "jobs/main_thread_dispatcher.h"
#include "platform/env.h"
#include "search/search_jobs.h"
#include "search/view_jobs.h"
#include "sources/csv_request.h"

namespace av::cli {
namespace {

// Standard output as a write-only stream; the bytes go out unchanged.
class StdoutStream : public Stream {
 public:
  std::size_t Read(void*, std::size_t) override { return 0; }
  void Write(const void* buffer, std::size_t count) override {
    if (std::fwrite(buffer, 1, count, stdout) != count) {
      throw IoError("Die Ausgabe kann nicht geschrieben werden", 5);
    }
    written_ += static_cast<std::int64_t>(count);
  }
  std::int64_t Seek(std::int64_t, SeekOrigin) override { return written_; }

 private:
  std::int64_t written_ = 0;
};

// The source's name as listed (the list ignores case), or the name of its
// folder when it has one but is not listed.
std::optional<std::string> FindSource(TCSVRequest& request, const std::string& name) {
  CheckSourceName(name);
  request.LoadSourceList();
  for (const std::string& entry : request.SourceList()) {
    if (AnsiSameText(entry, name)) return entry;
  }
  const std::string folder = request.FolderOf(name);
  if (platform::Env::Current().FolderExists(folder)) return ExtractFileName(folder);
  return std::nullopt;
}

}  // namespace

int RunSearch(TCSVRequest& request, const std::string& name, const std::string& typed_query) {
  const std::optional<std::string> source = FindSource(request, name);
  if (!source) {
    PrintError("Die Quelle \"" + name + "\" gibt es nicht.");
    return kFailed;
  }
  request.SetCurrentSource(*source);
  TVirtualDataSet structure;
  const std::string struct_file = request.SourceFolder() + "csv.struct";
  if (!platform::Env::Current().FileExists(struct_file) ||
      !structure.LoadStructure(struct_file, true)) {
    PrintError("Die Strukturdatei kann nicht gelesen werden: " + struct_file);
    return kFailed;
  }

  std::unique_ptr<TVirtualDataSet> result;
  const std::string query = Trim(typed_query);
  if (query.empty()) {
    // The window shows the category again; there is nothing to search.
    result = std::make_unique<TVirtualDataSet>();
    result->SetStructureFrom(structure);
    result->Open();
  } else {
    QueueDispatcher dispatcher;
    TAPIAccess jobs(dispatcher);
    request.SetJobs(&jobs);
    ViewTracker views;
    bool done = false;
    bool success = false;
    std::string error_text;
    const std::string job_name = views.BeginSearchView();
    StartViewJob(
        request, structure, request.SourceFolder(), request.CategoryFolder(),
        [&](TCustomDataObj& job, const std::string& finished_name) {
          done = true;
          success = job.Success;
          error_text = job.ErrorText;
          if (auto* view = dynamic_cast<TDSCustomAPI*>(&job)) {
            result = views.TakeView(*view, finished_name);
          }
        },
        job_name, query);
    dispatcher.ProcessUntil([&] { return done; });
    jobs.Shutdown([&] { dispatcher.ProcessOne(); });
    request.SetJobs(nullptr);
    if (!success || !result) {
      PrintError(error_text.empty() ? std::string("Die Suche ist fehlgeschlagen.") : error_text);
      return kFailed;
    }
  }

  StdoutStream out;
  TToCSVStreamFormat format;
  format.WriteHeader(*result, out);
  for (result->First(); !result->Eof(); result->Next()) format.WriteRow(*result, out);
  if (std::fflush(stdout) != 0) {
    PrintError("Die Ausgabe kann nicht geschrieben werden");
    return kFailed;
  }
  return kOk;
}

}  // namespace av::cli
