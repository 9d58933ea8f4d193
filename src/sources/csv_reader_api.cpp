/*
 * Runs ImportCsv with the default thread, block and flush settings and copies its outcome into the
 * job's fields.
 */
#include "sources/csv_reader_api.h"

namespace av {

TCSVReaderAPI::TCSVReaderAPI() = default;
TCSVReaderAPI::~TCSVReaderAPI() = default;

void TCSVReaderAPI::Execute() {
  ImportInput input;
  input.csv_file = CsvFileName;
  input.store_root = StoreRoot;
  input.source_name = SourceName;
  input.previous_setup = PreviousSetup;
  const ImportResult result = ImportCsv(input);
  // Only the category limit arrives here; other failures throw.
  if (!result.success) {
    ErrorText = result.error_text;
    ErrorJson = result.error_text;
    Success = false;
    return;
  }
  RecordCount = result.records;
  CategoryCount = result.categories;
  Success = true;
}

}  // namespace av
