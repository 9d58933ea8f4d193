// artikel search: the main window's word search from the command line. The
// search job runs on the job runner exactly as the window starts it, and
// its result is printed as CSV in the export format, in result order.
#include <cstdio>
#include <iostream>
#include <optional>

#include "cli_support.h"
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
// Builds the search result for the current source as a dataset. The view job runs on a job runner
// that this thread serves until the job reports back.
std::unique_ptr<TVirtualDataSet> SearchView(TCSVRequest& request, const std::string& typed_query) {
  TVirtualDataSet structure;
  const std::string struct_file = request.SourceFolder() + "csv.struct";
  if (!platform::Env::Current().FileExists(struct_file) ||
      !structure.LoadStructure(struct_file, true)) {
    PrintError("Die Strukturdatei kann nicht gelesen werden: " + struct_file);
    return nullptr;
  }

  std::unique_ptr<TVirtualDataSet> result;
  const std::string query = Trim(typed_query);
  if (query.empty()) {
    // The window shows the category again; there is nothing to search.
    result = std::make_unique<TVirtualDataSet>();
    // The empty dataset still gets the source's fields, so a CSV header can be written.
    result->SetStructureFrom(structure);
    result->Open();
    return result;
  }
  // The dispatcher and job runner live only for this call. SetJobs hooks them into the request and
  // is undone before returning, because jobs then goes out of scope.
  QueueDispatcher dispatcher;
  TAPIAccess jobs(dispatcher);
  request.SetJobs(&jobs);
  ViewTracker views;
  bool done = false;
  bool success = false;
  std::string error_text;
  // The view tracker names the job, and the callback passes the finished name back to TakeView.
  const std::string job_name = views.BeginSearchView();
  StartViewJob(
      request, structure, request.SourceFolder(), request.CategoryFolder(),
      [&](TCustomDataObj& job, const std::string& finished_name) {
        done = true;
        success = job.Success;
        error_text = job.ErrorText;
        // Only a view job's result is taken; otherwise result stays null and the search counts as
        // failed.
        if (auto* view = dynamic_cast<TDSCustomAPI*>(&job)) {
          result = views.TakeView(*view, finished_name);
        }
      },
      job_name, query);
  // Work the job posts to this thread runs here until the callback sets done.
  dispatcher.ProcessUntil([&] { return done; });
  // Shutdown keeps pumping the dispatcher, so posts from the ending runner are still served.
  jobs.Shutdown([&] { dispatcher.ProcessOne(); });
  request.SetJobs(nullptr);
  if (!success || !result) {
    // A job that failed without error text gets a fixed message.
    PrintError(error_text.empty() ? std::string("Die Suche ist fehlgeschlagen.") : error_text);
    return nullptr;
  }
  return result;
}

int RunSearch(TCSVRequest& request, const std::string& name, const std::string& typed_query) {
  const std::optional<std::string> source = ResolveSource(request, name);
  if (!source) {
    PrintError("Die Quelle \"" + name + "\" gibt es nicht.");
    return kFailed;
  }
  request.SetCurrentSource(*source);
  std::unique_ptr<TVirtualDataSet> result = SearchView(request, typed_query);
  if (!result) return kFailed;

  StdoutStream out;
  TToCSVStreamFormat format;
  format.WriteHeader(*result, out);
  for (result->First(); !result->Eof(); result->Next()) format.WriteRow(*result, out);
  // Write errors still held in stdout's buffer only show at this flush.
  if (std::fflush(stdout) != 0) {
    PrintError("Die Ausgabe kann nicht geschrieben werden");
    return kFailed;
  }
  return kOk;
}

}  // namespace av::cli
