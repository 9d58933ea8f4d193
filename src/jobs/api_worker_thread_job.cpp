#include "jobs/api_worker_thread_job.h"

#include <utility>

namespace av {

namespace {

void RecordFailure(TCustomDataObj& job, std::exception_ptr error) {
  try {
    std::rethrow_exception(std::move(error));
  } catch (const std::exception& e) {
    job.SetFailure(e.what(), ExceptionClassName(e));
  } catch (...) {
    // A worker thread must not end in std::terminate over a foreign throw.
    job.SetFailure(std::string(kUnknownJobError), {});
  }
}

}  // namespace

TAPIWorkerThreadJob::TAPIWorkerThreadJob(std::unique_ptr<TCustomDataObj> job, std::string job_name,
                                         FinishedRoutine finished)
    : job_(std::move(job)), job_name_(std::move(job_name)), finished_(std::move(finished)) {}

TAPIWorkerThreadJob::~TAPIWorkerThreadJob() = default;

void TAPIWorkerThreadJob::ProcessJob() {
  if (!job_) return;
  job_->ResetResult();
  // Execute, then AfterExecute as if in a finally block: a failure of
  // AfterExecute is the one that is reported.
  std::exception_ptr error;
  try {
    job_->Execute();
  } catch (...) {
    error = std::current_exception();
  }
  try {
    job_->AfterExecute();
  } catch (...) {
    error = std::current_exception();
  }
  if (error) RecordFailure(*job_, std::move(error));
}

void TAPIWorkerThreadJob::Complete() {
  if (finished_called_) return;
  std::exception_ptr handler_error;
  if (job_ && job_->OnDone) {
    try {
      job_->OnDone(*job_, job_name_);
    } catch (...) {
      handler_error = std::current_exception();
    }
  }
  Finish(std::move(handler_error));
}

void TAPIWorkerThreadJob::Drop() {
  if (finished_called_) return;
  Finish(nullptr);
}

void TAPIWorkerThreadJob::Finish(std::exception_ptr handler_error) {
  finished_called_ = true;
  job_.reset();
  if (finished_) finished_(job_name_, std::move(handler_error));
}

}  // namespace av
