/*
 * Tests for QueueDispatcher, which lets a worker thread hand a call to the main thread (here the
 * test's own thread) and block until it has run there. The main thread drains the queue with
 * ProcessOne or ProcessUntil. An exception thrown by the call travels back to the waiting worker.
 * A call made from the main thread itself runs at once, without being queued.
 */
#include "jobs/main_thread_dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace av {
namespace {

using namespace std::chrono_literals;

TEST(QueueDispatcherTest, WorkerWaitsUntilTheMainThreadHasRunItsCall) {
  QueueDispatcher dispatcher;
  const std::thread::id main = std::this_thread::get_id();
  std::thread::id ran_on;
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    dispatcher.RunOnMainThreadAndWait([&] { ran_on = std::this_thread::get_id(); });
    returned = true;
  });
  // ProcessOne waits for the worker's call to arrive, runs it on this thread and returns true.
  // Only then is the worker released, so the join cannot hang.
  EXPECT_TRUE(dispatcher.ProcessOne());
  worker.join();
  EXPECT_TRUE(returned);
  EXPECT_EQ(ran_on, main);
}

TEST(QueueDispatcherTest, ExceptionIsHandedBackToTheWorker) {
  QueueDispatcher dispatcher;
  std::string caught;
  std::thread worker([&] {
    try {
      dispatcher.RunOnMainThreadAndWait([] { throw std::runtime_error("kaputt"); });
    } catch (const std::runtime_error& e) {
      caught = e.what();
    }
  });
  EXPECT_TRUE(dispatcher.ProcessOne());  // the main thread carries on
  worker.join();
  EXPECT_EQ(caught, "kaputt");
}

TEST(QueueDispatcherTest, OnTheMainThreadTheCallRunsAtOnce) {
  QueueDispatcher dispatcher;
  bool ran = false;
  dispatcher.RunOnMainThreadAndWait([&] { ran = true; });
  EXPECT_TRUE(ran);
  // With a zero timeout, ProcessOne returns false at once on an empty queue. This shows the inline
  // call above never entered the queue.
  EXPECT_FALSE(dispatcher.ProcessOne(0ms));  // nothing was queued
}

TEST(QueueDispatcherTest, ProcessUntilRunsCallsInArrivalOrder) {
  QueueDispatcher dispatcher;
  std::vector<int> order;
  std::thread worker([&] {
    for (int i = 0; i < 5; ++i)
      dispatcher.RunOnMainThreadAndWait([&order, i] { order.push_back(i); });
  });
  // Each call blocks the worker until it has run, so the five calls can only arrive one after
  // another. The predicate ends processing once all five have run.
  dispatcher.ProcessUntil([&] { return order.size() == 5; });
  worker.join();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(QueueDispatcherTest, WakeMakesProcessUntilLookAgain) {
  QueueDispatcher dispatcher;
  std::atomic<bool> flag{false};
  std::thread other([&] {
    flag = true;
    // Wake is needed because the flag changes without any queued call. Without it, ProcessUntil
    // would have nothing that makes it check the predicate again.
    dispatcher.Wake();
  });
  dispatcher.ProcessUntil([&] { return flag.load(); });
  other.join();
  EXPECT_TRUE(flag);
}

}  // namespace
}  // namespace av
