// artikel suggest: builds a source's suggestion index as the main window does
// after an import (the search box set up for the source, its history cleared,
// the index job run and its words merged in the completion), then prints the
// box's word store or the proposals for a typed prefix.
#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli_support.h"
#include "commands.h"
#include "common/code_page.h"
#include "common/paths.h"
#include "engine/virtual_dataset.h"
#include "jobs/api_access.h"
#include "jobs/main_thread_dispatcher.h"
#include "platform/env.h"
#include "search/proposals.h"
#include "search/search_history.h"
#include "search/suggest_job.h"
#include "sources/csv_request.h"
#include "sources/csv_setup.h"

namespace av::cli {
namespace {

// The name the window gives every source's history file.
constexpr const char* kHistoryName = "470CC269-107B-7F49-3AB7-48D641EC53DB";
constexpr int kHistoryNumber = 1;

int SuggestUsage() {
  std::cerr << "artikel: suggest erwartet NAME ["
            << AnsiToUtf8(
                   "PR\xC4"
                   "FIX")
            << "]\n"
            << "Aufruf: artikel [--root VERZEICHNIS] BEFEHL [ARGUMENTE] (siehe artikel --help)\n";
  return kUsage;
}

}  // namespace

int RunSuggest(TCSVRequest& request, const std::vector<std::string>& words) {
  if (words.empty() || words.size() > 2) return SuggestUsage();
  const std::optional<std::string> source = ResolveSource(request, words[0]);
  if (!source) {
    PrintError("Die Quelle \"" + words[0] + "\" gibt es nicht.");
    return kFailed;
  }
  request.SetCurrentSource(*source);
  const std::string folder = request.SourceFolder();
  // The grid's dataset, whose structure the job's result takes.
  TVirtualDataSet grid;
  const std::string struct_file = folder + "csv.struct";
  if (!platform::Env::Current().FileExists(struct_file) || !grid.LoadStructure(struct_file, true)) {
    PrintError("Die Strukturdatei kann nicht gelesen werden: " + struct_file);
    return kFailed;
  }
  if (ReadSetup(folder).FindCols.empty()) {
    std::cerr << "artikel: Warnung: "
              << AnsiToUtf8("F\xFCr die Quelle sind keine Suchspalten festgelegt.") << '\n';
  }

  SearchHistoryGroup& group = SearchHistoryGroup::Global();
  group.SetHistoryFolder(folder + "Suggest/");
  group.SetHistoryName(kHistoryName);
  SearchHistory box(group);
  box.SelectHistory(kHistoryNumber);
  box.EmptyWithoutSaving();
  box.ClearHistory();

  QueueDispatcher dispatcher;
  TAPIAccess jobs(dispatcher);
  request.SetJobs(&jobs);
  bool done = false;
  bool success = false;
  std::string error_text;
  StartSuggestIndexJob(request, grid, box, [&](TCustomDataObj& job, const std::string&) {
    done = true;
    success = job.Success;
    error_text = job.ErrorText;
  });
  dispatcher.ProcessUntil([&] { return done; });
  jobs.Shutdown([&] { dispatcher.ProcessOne(); });
  request.SetJobs(nullptr);
  if (!success && !error_text.empty()) {
    PrintError(error_text);
    return kFailed;
  }

  std::string out;
  auto put = [&out](const std::string& word) {
    out += AnsiToUtf8(word);
    out += '\n';
  };
  if (words.size() == 2) {
    for (const std::string& word : ProposeWords(box.Store(), words[1])) put(word);
  } else {
    for (const std::string& word : box.Store()) put(word);
  }
  std::cout << out;
  std::cout.flush();
  return std::cout ? kOk : kFailed;
}

}  // namespace av::cli
