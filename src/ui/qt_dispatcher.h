// The window toolkit's MainThreadDispatcher: a worker hands a completion to
// the GUI thread through Qt's event loop and waits until it has run there.
//
// Create on the GUI thread (it lives there); RunOnMainThreadAndWait from any
// thread. The GUI thread's event loop must be running (or be entered) for a
// worker's call to complete.
#pragma once

#include <QObject>

#include "jobs/main_thread_dispatcher.h"

namespace av::ui {

class QtDispatcher : public QObject, public MainThreadDispatcher {
  Q_OBJECT
 public:
  explicit QtDispatcher(QObject* parent = nullptr);
  ~QtDispatcher() override;

  // Exceptions thrown by fn on the GUI thread are caught there and rethrown
  // in the waiting thread, as QueueDispatcher does.
  void RunOnMainThreadAndWait(std::function<void()> fn) override;
};

}  // namespace av::ui
