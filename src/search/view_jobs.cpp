/*
 * Creates view jobs, names search views and decides which finished view reaches the grid.
 * StartViewJob hands the request's job runner a job named after the view. ViewTracker holds the
 * name of the view begun last, and TakeView compares each finished job's name with it.
 * DecideSearch and AddsToHistory are pure tests used around Enter and after a view has loaded.
 */
#include "search/view_jobs.h"

#include <utility>

#include "common/error.h"
#include "common/paths.h"
#include "common/unique_number.h"
#include "engine/virtual_dataset.h"
#include "search/search_jobs.h"
#include "sources/csv_request.h"

namespace av {

void StartViewJob(TCSVRequest& request, const TVirtualDataSet& template_dataset,
                  const std::string& source_folder, const std::string& category_folder,
                  TCustomDataObj::DoneHandler on_done, const std::string& job_name,
                  const std::string& query) {
  // Checked before anything is built, so a missing runner throws without allocating a job or a
  // result set.
  if (request.Jobs() == nullptr) throw Exception("TCSVRequest: kein Job-Verwalter gesetzt");
  std::unique_ptr<TDSCustomAPI> job;
  if (!query.empty()) {
    auto find = std::make_unique<TFastDSFindAPI>();
    find->Query = query;
    job = std::move(find);
  } else {
    job = std::make_unique<TDSSimpleAPI>();
  }
  job->SourceFolder = source_folder;
  job->CategoryFolder = category_folder;
  job->OnDone = std::move(on_done);
  // The result set must exist before it takes the template's fields and is opened; it starts with
  // no records.
  job->ResultSet = std::make_unique<TVirtualDataSet>();
  job->ResultSet->SetStructureFrom(template_dataset);
  job->ResultSet->Open();
  job->JobTag = job_name;
  request.RunJob(*request.Jobs(), std::move(job), job_name);
}

std::string NewSearchViewName() {
  // Each call yields a new name, so a job from an earlier search can never match the name of a
  // later one.
  return std::string(kFindViewPrefix) + std::to_string(UniqueNumber());
}

bool IsSearchViewName(std::string_view name) {
  return name.substr(0, kFindViewPrefix.size()) == kFindViewPrefix;
}

const std::string& ViewTracker::BeginSearchView() {
  current_ = NewSearchViewName();
  return current_;
}

const std::string& ViewTracker::BeginCategoryView(const std::string& node_query) {
  current_ = node_query;
  return current_;
}

std::unique_ptr<TVirtualDataSet> ViewTracker::TakeView(TDSCustomAPI& job,
                                                       std::string_view job_name) const {
  // The set is moved out before the test, so the job holds none afterwards and a stale view is
  // freed here when `view` goes out of scope.
  std::unique_ptr<TVirtualDataSet> view = std::move(job.ResultSet);
  if (!IsCurrent(job_name)) return nullptr;  // the user has asked for another view since
  return view;
}

SearchRequest DecideSearch(std::string_view box_text, int pending_jobs) {
  // Starts as kSearch; an empty trimmed text wins over pending jobs, so "  " with 2 jobs running
  // gives kShowCategory, not kIgnore.
  SearchRequest request{SearchRequest::Action::kSearch, Trim(box_text)};
  if (request.query.empty()) {
    request.action = SearchRequest::Action::kShowCategory;
  } else if (pending_jobs != 0) {
    request.action = SearchRequest::Action::kIgnore;
  }
  return request;
}

bool AddsToHistory(std::string_view view_name, std::string_view box_text,
                   std::int64_t record_count) {
  // Category views never add, and neither does a search that found 0 records.
  return IsSearchViewName(view_name) && !box_text.empty() && record_count > 0;
}

}  // namespace av
