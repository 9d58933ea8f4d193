#include "sources/sheets/sheet_reader.h"

#include "sources/sheets/ods_reader.h"
#include "sources/sheets/xls_reader.h"
#include "sources/sheets/xlsb_reader.h"
#include "sources/sheets/xlsx_reader.h"

namespace av {

std::unique_ptr<SheetReader> NewSheetReaderFor(const std::string& path) {
  std::unique_ptr<SheetReader> readers[] = {
      std::make_unique<XlsxReader>(), std::make_unique<XlsbReader>(), std::make_unique<XlsReader>(),
      std::make_unique<OdsReader>()};
  for (auto& reader : readers)
    if (reader->SupportsFile(path)) return std::move(reader);
  return nullptr;
}

}  // namespace av
