// The job objects of the background work: TCustomDataObj is the base of every
// job (its work, its outcome and its completion handler); TDSCustomAPI adds
// what the view, search and suggestion jobs share: the source's folders and
// the dataset they fill.
//
// Threads: the submitter fills a job on the main thread; from Submit on it
// belongs to the job runner (api_access.h), which calls Execute and
// AfterExecute on a worker thread and OnDone on the main thread, never two of
// them at once.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace av {

class TVirtualDataSet;

class TCustomDataObj {
 public:
  // Runs on the main thread when the job has finished, successfully or not;
  // job_name is the name the job was submitted with.
  using DoneHandler = std::function<void(TCustomDataObj& job, const std::string& job_name)>;

  TCustomDataObj();
  virtual ~TCustomDataObj();
  TCustomDataObj(const TCustomDataObj&) = delete;
  TCustomDataObj& operator=(const TCustomDataObj&) = delete;

  // The work, on a worker thread. An exception it throws becomes the job's
  // outcome (StatusCode 501, ErrorText) instead of going further.
  virtual void Execute();
  // Runs after Execute on the same thread, also when Execute threw.
  virtual void AfterExecute();

  // The outcome before the work: StatusCode 0, no error, Success false.
  void ResetResult();
  // The outcome of an exception that ended the work.
  void SetFailure(const std::string& message, std::string error_class);

  // Status codes that count as success for jobs that speak HTTP; the jobs of
  // the data engine do not use them.
  std::vector<int> AcceptedStatusCodes{200};

  // 0 before the work; 501 after an exception.
  int StatusCode = 0;
  // The failure's message, empty on success.
  std::string ErrorText;
  // The same text; jobs that receive XML error documents over HTTP would
  // convert them to JSON here, and there are none, so it equals ErrorText.
  std::string ErrorJson;
  // Set by the work itself.
  bool Success = false;
  // The type name of the exception that ended the work ("av::IoError"), or
  // empty.
  std::string ErrorClass;

  DoneHandler OnDone;
};

class TDSCustomAPI : public TCustomDataObj {
 public:
  TDSCustomAPI();
  ~TDSCustomAPI() override;

  // Names the request; the submitter passes it as the job name too.
  std::string JobTag;
  // The source's folder with a trailing "/"; a category load puts the
  // category file's path here instead.
  std::string SourceFolder;
  // The source's "files/" folder with a trailing "/".
  std::string CategoryFolder;
  // Created by the submitter with the structure of the grid's dataset and
  // filled by Execute. The OnDone handler takes it over (std::move) to show
  // or drop it; one it leaves here goes with the job.
  std::unique_ptr<TVirtualDataSet> ResultSet;
};

// The name of the exception's type for ErrorClass: demangled where the
// compiler allows, else the implementation's name.
std::string ExceptionClassName(const std::exception& error);

}  // namespace av
