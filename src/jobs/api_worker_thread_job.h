// TAPIWorkerThreadJob: one submitted job on its way through the pool. It
// holds the job object, the job name and the completion routine of its
// runner, and carries out the job's life: the work on a worker thread
// (ProcessJob), then the completion on the main thread (Complete), or, when
// the runner shuts down first, the end without a completion (Drop).
//
// ProcessJob: a worker thread. Complete: the main thread. Drop: whichever
// thread ends the job. One thread at a time.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "jobs/custom_data_obj.h"

namespace av {

// The message of a job that ended with something other than a
// std::exception, which carries no text.
inline constexpr std::string_view kUnknownJobError = "Unbekannter Fehler";

class TAPIWorkerThreadJob {
 public:
  // Called once the job object is gone, with the exception its OnDone
  // handler threw (or none); the runner counts the job as finished there.
  using FinishedRoutine =
      std::function<void(const std::string& job_name, std::exception_ptr handler_error)>;

  TAPIWorkerThreadJob(std::unique_ptr<TCustomDataObj> job, std::string job_name,
                      FinishedRoutine finished);
  ~TAPIWorkerThreadJob();
  TAPIWorkerThreadJob(const TAPIWorkerThreadJob&) = delete;
  TAPIWorkerThreadJob& operator=(const TAPIWorkerThreadJob&) = delete;

  // Resets the outcome, runs Execute, then AfterExecute whether or not
  // Execute failed. An exception from either becomes the outcome (501, its
  // message, its type name, Success false) and goes no further; one from
  // AfterExecute replaces one from Execute.
  void ProcessJob();

  // Calls OnDone (when set) with the job and its name, frees the job, then
  // the finished routine, which runs also when OnDone threw: the handler's
  // exception is caught and handed to the routine. Does nothing after
  // Complete or Drop.
  void Complete();
  // Frees the job without calling OnDone, then the finished routine. Does
  // nothing after Complete or Drop.
  void Drop();
  bool Finished() const { return finished_called_; }

  const std::string& JobName() const { return job_name_; }
  // The job object until Complete or Drop; null afterwards.
  TCustomDataObj* Job() const { return job_.get(); }

 private:
  void Finish(std::exception_ptr handler_error);

  std::unique_ptr<TCustomDataObj> job_;
  std::string job_name_;
  FinishedRoutine finished_;
  bool finished_called_ = false;
};

}  // namespace av
