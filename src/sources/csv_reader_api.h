// TCSVReaderAPI: the import as a background job. The submitter (the source
// request's StartImport) fills its inputs on the main thread; Execute runs
// the import (csv_import.h) on a worker thread, and the OnDone handler reads
// Success and ErrorText on the main thread.
//
// Threads: as every job object (jobs/custom_data_obj.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "jobs/custom_data_obj.h"
#include "sources/csv_import.h"

namespace av {

class TCSVReaderAPI : public TDSCustomAPI {
 public:
  // The job name the request submits it with.
  static constexpr const char* kJobName = "TCSVReaderAPI";

  TCSVReaderAPI();
  ~TCSVReaderAPI() override;

  // Imports CsvFileName into StoreRoot + SourceName. Success is set when
  // the import finished; more than the allowed number of categories leaves
  // Success false with that message in ErrorText (and ErrorJson). Other
  // failures throw, and the job machinery makes them the outcome.
  void Execute() override;

  // A 16-byte record the caller attaches and gets back unchanged.
  std::array<std::uint8_t, 16> CallerContext{};
  // The CSV file to import.
  std::string CsvFileName;
  // The source; its folder is StoreRoot + SourceName.
  std::string SourceName;
  // The folder holding all sources (the data root).
  std::string StoreRoot;
  // "setup.txt" as it was before the caller wrote the setup of this import;
  // a failed import puts it back (see SetupSnapshot).
  SetupSnapshot PreviousSetup;

  // The outcome of a successful import.
  std::int64_t RecordCount = 0;
  std::int64_t CategoryCount = 0;
};

}  // namespace av
