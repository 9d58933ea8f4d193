/*
 * Tests QtDispatcher, which runs a function on the GUI thread while the calling thread waits for
 * it to finish, and the TAPIAccess job queue built on top of it. The threaded tests start a
 * std::thread worker and keep the GUI thread inside QTRY_VERIFY, whose event processing is what
 * lets the dispatched function run. Joining the worker before that would leave both threads
 * waiting on each other. Results are checked after the join, and an exception thrown by the
 * function is seen to reach the waiting caller.
 */
#include "ui/qt_dispatcher.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "jobs/api_access.h"
#include "jobs/custom_data_obj.h"

using av::ui::QtDispatcher;

class QtDispatcherTest : public QObject {
  Q_OBJECT
 private slots:
  // The worker blocks until the function has run on the GUI thread.
  void RunsOnGuiThreadWhileWorkerWaits() {
    QtDispatcher dispatcher;
    QThread* ran_on = nullptr;
    // These are atomic because the worker writes them and the GUI thread reads them.
    std::atomic<bool> worker_saw_result{false};
    std::atomic<bool> done{false};
    std::thread worker([&] {
      // value is read only after the wait returns, so the worker sees what the GUI thread wrote.
      int value = 0;
      dispatcher.RunOnMainThreadAndWait([&] {
        ran_on = QThread::currentThread();
        value = 42;
      });
      worker_saw_result = (value == 42);
      done = true;
    });
    // QTRY_VERIFY processes events, and that is when the posted function runs.
    QTRY_VERIFY(done.load());
    // The join happens only after done is set, when the worker no longer waits on the GUI thread.
    worker.join();
    QCOMPARE(ran_on, QCoreApplication::instance()->thread());
    QVERIFY(worker_saw_result.load());
  }

  // A job runs on a worker; its completion on the GUI thread, while the
  // worker waits.
  void JobCompletionRunsOnGuiThread() {
    QtDispatcher dispatcher;
    // The queue passes job completions through the dispatcher.
    av::TAPIAccess jobs(dispatcher);
    struct Job : av::TCustomDataObj {
      QThread* worker = nullptr;
      void Execute() override {
        worker = QThread::currentThread();
        Success = true;
      }
    };
    auto job = std::make_unique<Job>();
    QThread* completed_on = nullptr;
    QThread* worker = nullptr;
    std::string name;
    job->OnDone = [&](av::TCustomDataObj& done, const std::string& job_name) {
      completed_on = QThread::currentThread();
      // done is the submitted object, so the cast back to Job is valid.
      worker = static_cast<Job&>(done).worker;
      name = job_name;
    };
    // The queue takes ownership of the job, and the string reaches OnDone as its name.
    jobs.Submit(std::move(job), "Probe");
    // This waits while processing events, which lets the completion posted to the GUI thread run.
    QTRY_COMPARE(jobs.PendingJobs(), 0);
    QCOMPARE(completed_on, QCoreApplication::instance()->thread());
    QVERIFY(worker != nullptr);
    QVERIFY(worker != completed_on);
    QCOMPARE(name, std::string("Probe"));
    // The callback given to Shutdown keeps the GUI event queue moving while the queue shuts down.
    jobs.Shutdown([] { QCoreApplication::processEvents(); });
  }

  void RunsAtOnceOnGuiThread() {
    QtDispatcher dispatcher;
    bool ran = false;
    // Called on the GUI thread itself, the function runs at once with no turn of the event loop.
    dispatcher.RunOnMainThreadAndWait([&] { ran = true; });
    QVERIFY(ran);
  }

  void RethrowsInWorker() {
    QtDispatcher dispatcher;
    std::atomic<bool> caught{false};
    std::atomic<bool> done{false};
    std::thread worker([&] {
      try {
        // The exception thrown on the GUI thread is rethrown here in the worker, and its message
        // is kept.
        dispatcher.RunOnMainThreadAndWait([] { throw std::runtime_error("boom"); });
      } catch (const std::runtime_error& e) {
        caught = std::string(e.what()) == "boom";
      }
      done = true;
    });
    // Events are processed until the worker has caught the exception and finished.
    QTRY_VERIFY(done.load());
    worker.join();
    QVERIFY(caught.load());
  }
};

QTEST_MAIN(QtDispatcherTest)
#include "qt_dispatcher_test.moc"
