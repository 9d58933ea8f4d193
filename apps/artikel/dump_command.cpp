/*
 * Prints a record file as CSV. The structure file supplies the fields, and the records are read
 * through a mapped file and exported straight to stdout; any failure becomes a message and status
 * 1.
 */
#include <cstdio>
#include <exception>

#include "cli_support.h"
#include "commands.h"
#include "common/code_page.h"
#include "common/error.h"
#include "engine/csv_export.h"
#include "engine/mapped_file_stream.h"
#include "engine/stream.h"
#include "engine/virtual_dataset.h"
#include "platform/env.h"

namespace av::cli {
int RunDump(const std::string& struct_file, const std::string& record_file) {
  platform::Env& env = platform::Env::Current();
  TVirtualDataSet dataset;
  if (!env.FileExists(struct_file) || !dataset.LoadStructure(struct_file, true)) {
    PrintError("Die Strukturdatei kann nicht gelesen werden: " + struct_file);
    return kFailed;
  }
  if (!env.FileExists(record_file)) {
    PrintError("Datei nicht gefunden: " + record_file);
    return kFailed;
  }
  TMappedFileStream records(record_file);
  StdoutStream out;
  TToCSVStreamFormat format;
  try {
    format.ExportRecordStream(dataset, records, out);
  } catch (const std::exception& error) {
    // Rows already exported reach stdout before the error text goes to stderr.
    std::fflush(stdout);
    PrintError(error.what());
    return kFailed;
  }
  // A buffered write can still fail here, after ExportRecordStream has returned.
  if (std::fflush(stdout) != 0) {
    PrintError("Die Ausgabe kann nicht geschrieben werden");
    return kFailed;
  }
  return kOk;
}

}  // namespace av::cli
