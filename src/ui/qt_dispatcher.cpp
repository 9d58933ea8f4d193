#include "ui/qt_dispatcher.h"

#include <QThread>
#include <exception>

namespace av::ui {

QtDispatcher::QtDispatcher(QObject* parent) : QObject(parent) {}

QtDispatcher::~QtDispatcher() = default;

void QtDispatcher::RunOnMainThreadAndWait(std::function<void()> fn) {
  if (QThread::currentThread() == thread()) {
    fn();
    return;
  }
  std::exception_ptr error;
  // BlockingQueuedConnection: the event loop of this object's thread runs the
  // functor while the calling worker is blocked until it returns.
  QMetaObject::invokeMethod(
      this,
      [&fn, &error] {
        try {
          fn();
        } catch (...) {
          error = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
  if (error) std::rethrow_exception(error);
}

}  // namespace av::ui
