// Starting view jobs and deciding which finished view reaches the grid: the
// window-independent half of the main window's search box (Enter), its
// category loads and its ViewLoaded handler.
//
// Views follow each other (category, search, category again ...) and
// several jobs may be in flight; only the view named last, the current view
// name, is shown, whatever the completion order. ViewTracker holds that name
// and makes the decision; the window owns one and calls it on the main
// thread. StartViewJob: main thread only. The free functions are pure.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "jobs/custom_data_obj.h"

namespace av {

class TCSVRequest;
class TVirtualDataSet;

// Creates the view job and submits it through request.RunJob to
// request.Jobs() under job_name: a TFastDSFindAPI holding query when query
// is not empty, else a TDSSimpleAPI. The job gets source_folder,
// category_folder, on_done, JobTag = job_name and an open, empty ResultSet
// with the field structure of template_dataset (the grid's dataset).
// Throws Exception when the request has no job runner.
void StartViewJob(TCSVRequest& request, const TVirtualDataSet& template_dataset,
                  const std::string& source_folder, const std::string& category_folder,
                  TCustomDataObj::DoneHandler on_done, const std::string& job_name,
                  const std::string& query);

// "@Find_" + decimal UniqueNumber.
std::string NewSearchViewName();
bool IsSearchViewName(std::string_view name);

class ViewTracker {
 public:
  // The name of the view the grid is to show next; empty at first.
  const std::string& CurrentViewName() const { return current_; }
  // A search starts: a new search view name becomes current and is returned.
  const std::string& BeginSearchView();
  // A category load starts: its node's query is the view name.
  const std::string& BeginCategoryView(const std::string& node_query);
  bool IsCurrent(std::string_view job_name) const { return job_name == current_; }

  // ViewLoaded's first step. When job_name names the current view, hands
  // over the job's ResultSet for the grid (which may be empty if the job
  // had none); otherwise frees it (a stale view) and answers null.
  std::unique_ptr<TVirtualDataSet> TakeView(TDSCustomAPI& job, std::string_view job_name) const;

 private:
  std::string current_;
};

// What Enter in the search box does, given the box's text and the window's
// running jobs.
struct SearchRequest {
  enum class Action {
    kShowCategory,  // the trimmed text is empty: show the selected category again
    kIgnore,        // a job of the window is still running
    kSearch,        // search for `query`
  };
  Action action;
  std::string query;  // the box text without leading and trailing blanks
};
SearchRequest DecideSearch(std::string_view box_text, int pending_jobs);

// ViewLoaded's fifth step: a search view that found something adds the
// box's text to the search history.
bool AddsToHistory(std::string_view view_name, std::string_view box_text,
                   std::int64_t record_count);

}  // namespace av
