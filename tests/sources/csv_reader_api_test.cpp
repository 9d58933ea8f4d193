/*
 * Runs the CSV import as a background job: TCSVRequest::StartImport hands a TCSVReaderAPI job to
 * TAPIAccess, and the test serves the QueueDispatcher until the completion handler has run on the
 * main thread. The handler copies the job's status, error text, counts and the caller's context
 * bytes into an Outcome that each test checks. An import that throws becomes status 501 with the
 * exception text, while the category limit reports failure with status 0 and the limit message.
 */
#include "sources/csv_reader_api.h"

#include <gtest/gtest.h>

#include <string>

#include "common/error.h"
#include "jobs/api_access.h"
#include "jobs/main_thread_dispatcher.h"
#include "sources/csv_request.h"
#include "sources/import_rules.h"
#include "support/scratch_dir.h"

namespace av {
namespace {

using test::ScratchDir;

// What the import's completion handler saw, on the main thread.
struct Outcome {
  // Defaults of false and -1 show whether the handler ever filled a field.
  bool done = false;
  bool success = false;
  int status = -1;
  std::string error;
  std::string job_name;
  std::int64_t records = -1;
  std::int64_t categories = -1;
  std::array<std::uint8_t, 16> context{};
  // Pending jobs as seen inside the handler; the success test expects 1, so the job still counts
  // while its handler runs.
  int pending_in_handler = -1;
};

class ImportJobTest : public ::testing::Test {
 protected:
  std::string root() const { return dir_.path() + "root/"; }
  std::string csv() const { return dir_.path() + "liste.csv"; }

  // Starts the import as the source list window does and serves the main
  // thread until its handler has run.
  Outcome RunImport(SetupSnapshot previous = {}) {
    Outcome outcome;
    std::array<std::uint8_t, 16> context{};
    // Distinct bytes 0, 3, ..., 45 must come back unchanged in the handler.
    for (std::size_t i = 0; i < context.size(); ++i) context[i] = static_cast<std::uint8_t>(i * 3);
    request_.StartImport(
        "Kat", csv(),
        [&](TCustomDataObj& job, const std::string& job_name) {
          outcome.done = true;
          outcome.success = job.Success;
          outcome.status = job.StatusCode;
          outcome.error = job.ErrorText;
          outcome.job_name = job_name;
          outcome.pending_in_handler = jobs_.PendingJobs();
          // A reference dynamic_cast throws std::bad_cast if the finished job is not a
          // TCSVReaderAPI.
          auto& import = dynamic_cast<TCSVReaderAPI&>(job);
          outcome.records = import.RecordCount;
          outcome.categories = import.CategoryCount;
          outcome.context = import.CallerContext;
        },
        std::move(previous), context);
    EXPECT_EQ(jobs_.PendingJobs(), 1);
    // The handler runs only when the dispatcher processes it, so the test pumps until outcome.done
    // is set.
    dispatcher_.ProcessUntil([&] { return outcome.done; });
    EXPECT_EQ(jobs_.PendingJobs(), 0);
    EXPECT_EQ(outcome.context, context);
    return outcome;
  }

  void SetUp() override {
    // SetJobs must come before any StartImport; without a runner StartImport throws.
    request_.SetJobs(&jobs_);
    dir_.MakeFolder(root() + "Kat");
  }
  void TearDown() override {
    // Shutdown gets a way to serve the main thread, one queued item per call.
    jobs_.Shutdown([this] { dispatcher_.ProcessOne(); });
  }

  // jobs_ takes dispatcher_ and request_ uses dir_, so declaration order makes both exist before
  // they are used.
  ScratchDir dir_;
  QueueDispatcher dispatcher_;
  TAPIAccess jobs_{dispatcher_};
  TCSVRequest request_{dir_.path() + "root/"};
};

TEST_F(ImportJobTest, ASuccessfulImportReportsItsCounts) {
  dir_.WriteFile(root() + "Kat/setup.txt", "CategoryCol=1\r\n");
  dir_.WriteFile(csv(), "Nr;Gruppe\r\n1;A\r\n2;B\r\n3;A\r\n");
  const Outcome outcome = RunImport();
  EXPECT_TRUE(outcome.success);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.job_name, "TCSVReaderAPI");
  EXPECT_EQ(outcome.records, 3);
  EXPECT_EQ(outcome.categories, 2);
  // The job counts as pending until its handler has returned.
  EXPECT_EQ(outcome.pending_in_handler, 1);
  EXPECT_TRUE(dir_.Exists(root() + "Kat/files/A.file"));
}

TEST_F(ImportJobTest, AFailureBecomesTheJobsErrorTextAndTheSetupIsRestored) {
  // CategoryCol=4 is the setup to restore; the snapshot is taken before CategoryCol=0 replaces it.
  dir_.WriteFile(root() + "Kat/setup.txt", "CategoryCol=4\r\n");
  SetupSnapshot previous = CaptureSetup(root() + "Kat/");
  dir_.WriteFile(root() + "Kat/setup.txt", "CategoryCol=0\r\n");
  dir_.WriteFile(csv(), "A;A[1];A\r\n");
  const Outcome outcome = RunImport(std::move(previous));
  EXPECT_FALSE(outcome.success);
  EXPECT_EQ(outcome.status, 501);
  EXPECT_EQ(outcome.error, "Eine Komponente mit der Bezeichnung A[1] existiert bereits");
  EXPECT_EQ(dir_.ReadFile(root() + "Kat/setup.txt"), "CategoryCol=4\r\n");
}

TEST_F(ImportJobTest, TheCategoryLimitIsReportedWithoutAnException) {
  std::string text = "Gruppe\r\n";
  for (int i = 0; i <= kMaxImportCategories; ++i) text += "K" + std::to_string(i) + "\r\n";
  dir_.WriteFile(root() + "Kat/setup.txt", "CategoryCol=0\r\n");
  dir_.WriteFile(csv(), text);
  const Outcome outcome = RunImport();
  EXPECT_FALSE(outcome.success);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.error, CategoryLimitMessage());
}

TEST(ImportRequestTest, StartingAnImportNeedsAJobRunner) {
  ScratchDir dir;
  TCSVRequest request(dir.path() + "root/");
  EXPECT_THROW(request.StartImport("Kat", dir.path() + "x.csv", nullptr), Exception);
}

}  // namespace
}  // namespace av
