/*
 * Checks TAPIAccess, which runs submitted TCustomDataObj jobs on worker threads and returns their
 * completion to the main thread through a QueueDispatcher. Execute and AfterExecute run on a
 * worker and store the outcome in the job. OnDone runs only while the test pumps the dispatcher; a
 * job counts as pending until its handler has run. Gate holds jobs inside Execute, so tests can
 * observe running, queued and shut-down states. Journal records each step under its mutex and
 * wakes the waiting tests.
 */
#include "jobs/api_access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/error.h"
#include "jobs/custom_data_obj.h"
#include "jobs/main_thread_dispatcher.h"
#include "sources/csv_request.h"
#include "support/scratch_dir.h"

namespace av {
namespace {

using namespace std::chrono_literals;

// Long enough never to be reached on a sound run; a failing run ends instead
// of hanging.
constexpr auto kPatience = 20s;

// A door the test opens for the jobs waiting at it.
class Gate {
 public:
  // The flag is set under the lock before the wake-up, so a waiter that checks afterwards sees it
  // open and cannot miss it.
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Blocks without a timeout; a job held here keeps its worker busy until Open.
  void Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

// What the jobs of one test did, in the order they did it.
struct Journal {
  // This one mutex guards every field below; each change notifies changed so that waiting tests
  // recheck.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> executed;
  std::vector<std::string> done;
  std::vector<std::string> destroyed;
  // running counts jobs between entry to and exit from Execute; most_running keeps its peak for
  // the thread-limit test.
  int running = 0;
  int most_running = 0;
  // The threads of the last handler and the last Execute call.
  std::thread::id done_thread;
  std::thread::id execute_thread;

  void Note(std::vector<std::string>& list, const std::string& what) {
    std::lock_guard lock(mutex);
    list.push_back(what);
    changed.notify_all();
  }
  // Waits until n jobs run at the same time.
  bool WaitRunning(int n) {
    std::unique_lock lock(mutex);
    // Gives up after kPatience and returns false, so a failing run ends instead of hanging.
    return changed.wait_for(lock, kPatience, [&] { return running == n; });
  }
  // Waits until n jobs have been through their work.
  bool WaitWorked(std::size_t n) {
    std::unique_lock lock(mutex);
    // Also requires running == 0, so every job has left Execute, not merely entered it.
    return changed.wait_for(lock, kPatience, [&] { return executed.size() == n && running == 0; });
  }
};

class TestJob : public TCustomDataObj {
 public:
  TestJob(Journal& journal, std::string tag, Gate* gate = nullptr)
      : journal_(journal), tag_(std::move(tag)), gate_(gate) {}
  // Records destruction and can open a gate, which lets tests prove when dropped jobs are freed.
  ~TestJob() override {
    journal_.Note(journal_.destroyed, tag_);
    if (open_on_destruction_ != nullptr) open_on_destruction_->Open();
  }

  // Entry is recorded before waiting at the gate, so tests see a job started while it is still
  // held.
  void Execute() override {
    {
      std::lock_guard lock(journal_.mutex);
      journal_.executed.push_back(tag_);
      journal_.execute_thread = std::this_thread::get_id();
      journal_.most_running = std::max(journal_.most_running, ++journal_.running);
      journal_.changed.notify_all();
    }
    if (gate_ != nullptr) gate_->Wait();
    {
      std::lock_guard lock(journal_.mutex);
      --journal_.running;
      journal_.changed.notify_all();
    }
    // Success is set before the throw; the outcome test expects false after an exception, so the
    // runner has to clear it.
    Success = true;
    if (throw_in_execute_) throw IoError("Datei gesperrt", 13);
  }
  void AfterExecute() override {
    after_execute_called_ = true;
    if (throw_in_after_execute_) throw std::logic_error("danach");
  }

  bool throw_in_execute_ = false;
  bool throw_in_after_execute_ = false;
  bool after_execute_called_ = false;
  Gate* open_on_destruction_ = nullptr;

 private:
  Journal& journal_;
  std::string tag_;
  Gate* gate_;
};

class ApiAccessTest : public ::testing::Test {
 protected:
  // A job that notes its completion (and the thread it ran on).
  std::unique_ptr<TestJob> MakeJob(const std::string& tag, Gate* gate = nullptr) {
    auto job = std::make_unique<TestJob>(journal_, tag, gate);
    job->OnDone = [this](TCustomDataObj&, const std::string& name) {
      journal_.done_thread = std::this_thread::get_id();
      journal_.Note(journal_.done, name);
    };
    return job;
  }
  // Handlers run inside this call on the calling thread, until nothing is pending.
  void RunUntilIdle(TAPIAccess& jobs) {
    dispatcher_.ProcessUntil([&] { return jobs.PendingJobs() == 0; });
  }

  QueueDispatcher dispatcher_;
  Journal journal_;
};

// j0 holds the single worker at its gate while j1 to j7 queue behind it, so the order reflects the
// queue.
TEST_F(ApiAccessTest, OneThreadRunsTheJobsInSubmissionOrder) {
  TAPIAccess jobs(dispatcher_, TAPIAccess::kDefaultIdleTime, 1);
  Gate gate;
  jobs.Submit(MakeJob("j0", &gate), "j0");
  for (int i = 1; i < 8; ++i) {
    jobs.Submit(MakeJob("j" + std::to_string(i)), "j" + std::to_string(i));
  }
  gate.Open();
  RunUntilIdle(jobs);
  const std::vector<std::string> order{"j0", "j1", "j2", "j3", "j4", "j5", "j6", "j7"};
  EXPECT_EQ(journal_.executed, order);
  EXPECT_EQ(journal_.done, order);
  EXPECT_EQ(journal_.destroyed, order);  // each right after its handler
  EXPECT_EQ(jobs.WorkerThreads(), 1);
}

// Built without a limit, the runner starts five workers: with all twenty jobs held, five run,
// fifteen wait, and all twenty count as pending.
TEST_F(ApiAccessTest, NeverMoreThanFiveAtOnce) {
  TAPIAccess jobs(dispatcher_);
  Gate gate;
  for (int i = 0; i < 20; ++i) jobs.Submit(MakeJob("j" + std::to_string(i), &gate), "job");
  ASSERT_TRUE(journal_.WaitRunning(5));
  EXPECT_EQ(jobs.WorkerThreads(), 5);
  EXPECT_EQ(jobs.PendingJobs(), 20);
  {
    std::lock_guard lock(journal_.mutex);
    // The first five started; the other fifteen wait in their order.
    EXPECT_EQ(journal_.executed.size(), 5u);
  }
  gate.Open();
  RunUntilIdle(jobs);
  EXPECT_EQ(journal_.executed.size(), 20u);
  EXPECT_EQ(journal_.done.size(), 20u);
  EXPECT_EQ(journal_.most_running, 5);
  EXPECT_LE(jobs.WorkerThreads(), 5);
}

// The replaced handlers record PendingJobs while they run: 3, 2, 1 shows that a job still counts
// during its own handler.
TEST_F(ApiAccessTest, PendingCountsUntilTheHandlerHasRun) {
  TAPIAccess jobs(dispatcher_);
  EXPECT_EQ(jobs.PendingJobs(), 0);
  Gate gate;
  std::vector<int> seen_in_handler;
  for (int i = 0; i < 3; ++i) {
    auto job = MakeJob("j", &gate);
    job->OnDone = [&](TCustomDataObj&, const std::string&) {
      seen_in_handler.push_back(jobs.PendingJobs());
    };
    jobs.Submit(std::move(job), "j");
    EXPECT_EQ(jobs.PendingJobs(), i + 1);
  }
  gate.Open();
  // Finished work still counts until its completion has run on this thread.
  ASSERT_TRUE(journal_.WaitWorked(3));
  // All three have finished their work, yet none leaves the count before the dispatcher runs its
  // handler.
  EXPECT_EQ(jobs.PendingJobs(), 3);
  RunUntilIdle(jobs);
  EXPECT_EQ(seen_in_handler, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(jobs.PendingJobs(), 0);
}

// One runner serves the cases in turn; the stale outcome set on each job must not survive its run.
TEST_F(ApiAccessTest, OutcomeOfTheWork) {
  struct Case {
    const char* what;
    bool throw_in_execute;
    bool throw_in_after_execute;
    int status;
    std::string error_text;
    std::string error_class;
    bool success;
  };
  // An exception gives status 501, its message in ErrorText and ErrorJson and its type name in
  // ErrorClass; AfterExecute runs even after Execute threw, and its exception replaces the earlier
  // one.
  const Case cases[] = {
      {"success", false, false, 0, "", "", true},
      {"Execute throws", true, false, 501, "Datei gesperrt", "av::IoError", false},
      {"AfterExecute throws", false, true, 501, "danach", "std::logic_error", false},
      {"both throw: the later one counts", true, true, 501, "danach", "std::logic_error", false},
  };
  TAPIAccess jobs(dispatcher_);
  for (const Case& c : cases) {
    auto job = MakeJob(c.what);
    job->throw_in_execute_ = c.throw_in_execute;
    job->throw_in_after_execute_ = c.throw_in_after_execute;
    // Left over from before: the work starts from a reset outcome.
    job->StatusCode = 7;
    job->ErrorText = job->ErrorJson = job->ErrorClass = "alt";
    bool handled = false;
    job->OnDone = [&](TCustomDataObj& done, const std::string& name) {
      handled = true;
      EXPECT_EQ(name, c.what);
      EXPECT_EQ(done.StatusCode, c.status) << c.what;
      EXPECT_EQ(done.ErrorText, c.error_text) << c.what;
      EXPECT_EQ(done.ErrorJson, c.error_text) << c.what;
      EXPECT_EQ(done.ErrorClass, c.error_class) << c.what;
      EXPECT_EQ(done.Success, c.success) << c.what;
      EXPECT_TRUE(static_cast<TestJob&>(done).after_execute_called_) << c.what;
    };
    jobs.Submit(std::move(job), c.what);
    RunUntilIdle(jobs);
    EXPECT_TRUE(handled) << c.what;
  }
}

// A thrown value that is no std::exception still ends with status 501 and kUnknownJobError as
// text.
TEST_F(ApiAccessTest, ForeignExceptionsAreCaughtToo) {
  class ThrowsInt : public TCustomDataObj {
   public:
    void Execute() override { throw 42; }
  };
  TAPIAccess jobs(dispatcher_);
  auto job = std::make_unique<ThrowsInt>();
  std::string text;
  int status = 0;
  job->OnDone = [&](TCustomDataObj& done, const std::string&) {
    text = done.ErrorText;
    status = done.StatusCode;
  };
  jobs.Submit(std::move(job), "int");
  RunUntilIdle(jobs);
  EXPECT_EQ(status, 501);
  EXPECT_EQ(text, kUnknownJobError);
}

// Comparing with the default id proves that Execute ran, and on a thread other than the pumping
// one.
TEST_F(ApiAccessTest, HandlerRunsOnTheMainThreadAndTheWorkDoesNot) {
  TAPIAccess jobs(dispatcher_);
  jobs.Submit(MakeJob("a"), "a");
  RunUntilIdle(jobs);
  EXPECT_EQ(journal_.done_thread, std::this_thread::get_id());
  EXPECT_NE(journal_.execute_thread, std::this_thread::get_id());
  EXPECT_NE(journal_.execute_thread, std::thread::id());
}

// The sink gets the job's name and the handler's exception; the failing job is still freed, good
// still runs, and nothing stays pending.
TEST_F(ApiAccessTest, FailingHandlerIsReportedAndTheJobStillEnds) {
  TAPIAccess jobs(dispatcher_);
  std::vector<std::string> reported;
  jobs.SetHandlerErrorSink([&](const std::string& name, std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      reported.push_back(name + ": " + e.what());
    }
  });
  auto job = MakeJob("bad");
  job->OnDone = [](TCustomDataObj&, const std::string&) { throw Exception("Anzeige kaputt"); };
  jobs.Submit(std::move(job), "bad");
  jobs.Submit(MakeJob("good"), "good");
  RunUntilIdle(jobs);
  EXPECT_EQ(reported, (std::vector<std::string>{"bad: Anzeige kaputt"}));
  EXPECT_EQ(journal_.done, (std::vector<std::string>{"good"}));
  EXPECT_EQ(journal_.destroyed.size(), 2u);
  EXPECT_EQ(jobs.PendingJobs(), 0);
}

// One worker is held by running, and queued1 and queued2 wait behind it; all three count as
// pending.
TEST_F(ApiAccessTest, ShutdownDropsQueuedJobsAndCompletesTheRunningOne) {
  Gate gate;
  auto jobs = std::make_unique<TAPIAccess>(dispatcher_, TAPIAccess::kDefaultIdleTime, 1);
  jobs->Submit(MakeJob("running", &gate), "running");
  ASSERT_TRUE(journal_.WaitRunning(1));
  auto queued = MakeJob("queued1");
  // Dropping the queue lets the running job go on: proof that the drop comes
  // before the wait.
  queued->open_on_destruction_ = &gate;
  jobs->Submit(std::move(queued), "queued1");
  jobs->Submit(MakeJob("queued2"), "queued2");
  EXPECT_EQ(jobs->PendingJobs(), 3);

  // The pump passed to Shutdown runs during the wait, which is why running's handler appears in
  // done.
  jobs->Shutdown([&] { dispatcher_.ProcessOne(); });
  EXPECT_EQ(journal_.executed, (std::vector<std::string>{"running"}));
  EXPECT_EQ(journal_.done, (std::vector<std::string>{"running"}));
  EXPECT_EQ(journal_.destroyed, (std::vector<std::string>{"queued1", "queued2", "running"}));
  EXPECT_EQ(jobs->PendingJobs(), 0);
  EXPECT_EQ(jobs->WorkerThreads(), 0);

  // Too late for new work: freed at once, never counted.
  jobs->Submit(MakeJob("late"), "late");
  // A job submitted after Shutdown is freed at once without running or counting.
  EXPECT_EQ(jobs->PendingJobs(), 0);
  EXPECT_EQ(journal_.destroyed.back(), "late");
  jobs.reset();
  EXPECT_EQ(journal_.executed.size(), 1u);
}

// The destructor drops the queue and waits for the running job, but nothing pumps the dispatcher,
// so no handler runs; both jobs are still freed.
TEST_F(ApiAccessTest, DestructionWithoutPumpEndsRunningJobsWithoutTheirHandler) {
  Gate gate;
  auto jobs = std::make_unique<TAPIAccess>(dispatcher_, TAPIAccess::kDefaultIdleTime, 1);
  jobs->Submit(MakeJob("running", &gate), "running");
  ASSERT_TRUE(journal_.WaitRunning(1));
  auto queued = MakeJob("queued");
  queued->open_on_destruction_ = &gate;
  jobs->Submit(std::move(queued), "queued");
  jobs.reset();  // returns once the running job has ended and its thread joined
  EXPECT_EQ(journal_.executed, (std::vector<std::string>{"running"}));
  EXPECT_TRUE(journal_.done.empty());
  EXPECT_EQ(journal_.destroyed, (std::vector<std::string>{"queued", "running"}));
}

TEST_F(ApiAccessTest, IdleThreadsShrinkToOne) {
  // With 1 ms of idle time, extra workers end soon after the queue empties; one is kept.
  TAPIAccess jobs(dispatcher_, 1ms);
  Gate gate;
  for (int i = 0; i < 5; ++i) jobs.Submit(MakeJob("j", &gate), "j");
  ASSERT_TRUE(journal_.WaitRunning(5));
  EXPECT_EQ(jobs.WorkerThreads(), 5);
  gate.Open();
  RunUntilIdle(jobs);
  EXPECT_TRUE(jobs.WaitForWorkerThreads(1, kPatience));
  EXPECT_EQ(jobs.WorkerThreads(), 1);

  // The one left takes new work.
  jobs.Submit(MakeJob("later"), "later");
  RunUntilIdle(jobs);
  EXPECT_EQ(journal_.done.back(), "later");
  EXPECT_GE(jobs.WorkerThreads(), 1);
}

// Defaults of a dataset job: status 0, no success, only 200 accepted, no result set and no
// handler.
TEST_F(ApiAccessTest, DatasetJobsCarryTheirFields) {
  TDSCustomAPI job;
  EXPECT_EQ(job.StatusCode, 0);
  EXPECT_FALSE(job.Success);
  EXPECT_EQ(job.AcceptedStatusCodes, std::vector<int>{200});
  EXPECT_TRUE(job.ResultSet == nullptr);
  EXPECT_FALSE(job.OnDone);
}

// RunJob submits through the runner it is given and passes on the name, so the handler sees
// "TDSSimpleAPI" and not the tag "view".
TEST_F(ApiAccessTest, RequestRunsJobsThroughTheRunner) {
  test::ScratchDir dir;
  TCSVRequest request(dir.path() + "root/");
  TAPIAccess jobs(dispatcher_);
  EXPECT_EQ(request.Jobs(), nullptr);
  request.SetJobs(&jobs);
  EXPECT_EQ(request.Jobs(), &jobs);
  request.RunJob(*request.Jobs(), MakeJob("view"), "TDSSimpleAPI");
  EXPECT_EQ(jobs.PendingJobs(), 1);
  RunUntilIdle(jobs);
  EXPECT_EQ(journal_.done, (std::vector<std::string>{"TDSSimpleAPI"}));
}

}  // namespace
}  // namespace av
