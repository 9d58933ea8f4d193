/*
 * Tests how views are tracked and started. ViewTracker names each search or category view and
 * hands over a finished job's records only when that job belongs to the latest view. DecideSearch
 * maps the search box text and pending jobs to an action, and AddsToHistory decides which searches
 * are remembered. StartViewJob is run on a real job runner, with two overlapping views, to check
 * which job class runs and which result is shown.
 */
#include "search/view_jobs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/stream_format.h"
#include "engine/virtual_dataset.h"
#include "jobs/api_access.h"
#include "jobs/main_thread_dispatcher.h"
#include "search/search_jobs.h"
#include "sources/csv_request.h"
#include "sources/csv_setup.h"
#include "support/dataset_fixtures.h"
#include "support/scratch_dir.h"

namespace av {
namespace {

using test::AppendRows;
using test::Column;
using test::OpenTextDataset;

// Finished stands for a view job that has completed: its tag names the view, and its result holds
// a single Nr row.
std::unique_ptr<TDSCustomAPI> Finished(const std::string& name, const std::string& nr) {
  auto job = std::make_unique<TDSSimpleAPI>();
  job->JobTag = name;
  job->ResultSet = std::make_unique<TVirtualDataSet>();
  OpenTextDataset(*job->ResultSet, {"Nr"});
  AppendRows(*job->ResultSet, {{nr}});
  return job;
}

TEST(ViewJobsTest, OnlyTheCurrentViewIsTakenWhateverTheOrder) {
  // The jobs may complete in either order, so both orders are run.
  for (const bool newer_first : {false, true}) {
    ViewTracker views;
    views.BeginCategoryView("files/A.file");
    // The search view begins after the category view and so becomes current; the category's result
    // is stale.
    const std::string search = views.BeginSearchView();
    auto older = Finished("files/A.file", "a");
    auto newer = Finished(search, "s");
    std::unique_ptr<TVirtualDataSet> shown;
    auto finish = [&](TDSCustomAPI& job) {
      std::unique_ptr<TVirtualDataSet> view = views.TakeView(job, job.JobTag);
      if (view) shown = std::move(view);
      EXPECT_EQ(job.ResultSet, nullptr);  // taken or freed, never left with the job
    };
    if (newer_first) {
      finish(*newer);
      finish(*older);
    } else {
      finish(*older);
      finish(*newer);
    }
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(Column(*shown, 0), std::vector<std::string>{"s"});
  }
}

TEST(ViewJobsTest, ViewNames) {
  ViewTracker views;
  EXPECT_EQ(views.CurrentViewName(), "");
  const std::string first = views.BeginSearchView();
  EXPECT_TRUE(IsSearchViewName(first));
  // A search view name is "@Find_" followed by digits, and each call returns a new one.
  EXPECT_EQ(first.substr(0, 6), "@Find_");
  EXPECT_GT(first.size(), 6u);
  EXPECT_EQ(first.find_first_not_of("0123456789", 6), std::string::npos);
  EXPECT_NE(views.BeginSearchView(), first);
  // A category view is named by its file path, unchanged.
  EXPECT_EQ(views.BeginCategoryView("x/Kabel.file"), "x/Kabel.file");
  EXPECT_TRUE(views.IsCurrent("x/Kabel.file"));
  EXPECT_FALSE(views.IsCurrent(first));
  // The "@Find_" prefix counts only at the very start of the name.
  EXPECT_FALSE(IsSearchViewName("x/@Find_1"));
}

TEST(ViewJobsTest, EnterDecidesBetweenCategorySearchAndNothing) {
  struct Case {
    const char* text;
    int pending;
    SearchRequest::Action action;
    const char* query;
  };
  // Blank text shows the category whatever is pending. Non-blank text searches, with the query
  // trimmed, only when nothing is pending; with a job pending it is ignored.
  const Case cases[] = {
      {"", 0, SearchRequest::Action::kShowCategory, ""},
      {"   ", 3, SearchRequest::Action::kShowCategory, ""},
      {" kabel rot ", 0, SearchRequest::Action::kSearch, "kabel rot"},
      {"kabel", 1, SearchRequest::Action::kIgnore, "kabel"},
  };
  for (const Case& c : cases) {
    const SearchRequest r = DecideSearch(c.text, c.pending);
    EXPECT_EQ(r.action, c.action) << c.text;
    EXPECT_EQ(r.query, c.query) << c.text;
  }
}

TEST(ViewJobsTest, OnlySearchesThatFoundSomethingGoToTheHistory) {
  // A search is remembered only for a search view name, with a non-empty query, and with at least
  // one record found.
  EXPECT_TRUE(AddsToHistory("@Find_123", "kabel", 1));
  EXPECT_FALSE(AddsToHistory("@Find_123", "kabel", 0));
  EXPECT_FALSE(AddsToHistory("@Find_123", "", 5));
  EXPECT_FALSE(AddsToHistory("files/Kabel.file", "kabel", 5));
}

// Two views started in quick succession on the real job runner: the search
// and the category load run at the same time, and only the view started
// last reaches the "grid".
TEST(ViewJobsTest, StartViewJobRunsTheRightJobAndOnlyTheLastViewIsShown) {
  test::ScratchDir dir;
  dir.MakeFolder("root");
  dir.MakeFolder("root/Q");
  dir.MakeFolder("root/Q/main");
  dir.MakeFolder("root/Q/files");
  const std::string folder = dir.path() + "root/Q/";
  TCSVSetup setup;
  setup.FindCols = "Text";
  WriteSetup(folder, setup);
  TBinaryStreamFormat format;
  TVirtualDataSet all;
  OpenTextDataset(all, {"Nr", "Text"});
  AppendRows(all, {{"1", "Kabel"}, {"2", "Rohr"}});
  all.SaveToFile(folder + "main/main.file", format);
  TVirtualDataSet rohre;
  OpenTextDataset(rohre, {"Nr", "Text"});
  AppendRows(rohre, {{"2", "Rohr"}});
  rohre.SaveToFile(folder + "files/Rohre.file", format);

  TCSVRequest request(dir.path() + "root/");
  TVirtualDataSet grid;
  OpenTextDataset(grid, {"Nr", "Text"});
  // Without a job runner set on the request, StartViewJob throws.
  EXPECT_THROW(StartViewJob(request, grid, folder, folder + "files/", {}, "x", "kabel"), Exception);

  QueueDispatcher dispatcher;
  TAPIAccess jobs(dispatcher);
  request.SetJobs(&jobs);
  ViewTracker views;
  std::unique_ptr<TVirtualDataSet> shown;
  std::vector<std::string> kinds;
  int stale = 0;
  auto view_loaded = [&](TCustomDataObj& job, const std::string& name) {
    auto& view_job = dynamic_cast<TDSCustomAPI&>(job);
    EXPECT_EQ(view_job.JobTag, name);
    // Notes which job class served each view name, so the test can see that a query starts a find
    // job.
    kinds.push_back(dynamic_cast<TFastDSFindAPI*>(&job) ? "find:" + name : "simple:" + name);
    std::unique_ptr<TVirtualDataSet> view = views.TakeView(view_job, name);
    if (view) {
      shown = std::move(view);
    } else {
      ++stale;
    }
  };
  const std::string search = views.BeginSearchView();
  StartViewJob(request, grid, folder, folder + "files/", view_loaded, search, "kabel");
  const std::string category = views.BeginCategoryView(folder + "files/Rohre.file");
  // For the category view, the view name, which is the file path, is passed as the source folder,
  // with an empty query.
  StartViewJob(request, grid, category, folder + "files/", view_loaded, category, "");
  // Pending jobs are served until none remain, then the runner is shut down.
  dispatcher.ProcessUntil([&] { return jobs.PendingJobs() == 0; });
  jobs.Shutdown([&] { dispatcher.ProcessOne(); });

  // The two jobs run at the same time and may finish in either order, so the list is sorted.
  std::sort(kinds.begin(), kinds.end());
  EXPECT_EQ(kinds, (std::vector<std::string>{"find:" + search, "simple:" + category}));
  // The search result was stale and discarded; only the Rohre file's single row, with both fields,
  // reaches the shown view.
  EXPECT_EQ(stale, 1);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(Column(*shown, 0), std::vector<std::string>{"2"});
  EXPECT_EQ(shown->FieldDefs().size(), 2u);
}

}  // namespace
}  // namespace av
