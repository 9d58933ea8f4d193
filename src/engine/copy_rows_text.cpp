/*
 * Builds the copy text: a quoted title line, then one quoted line per chosen record, each value
 * read through StoredValueText, so the cursor is never moved.
 */
#include "engine/copy_rows_text.h"

#include <algorithm>

#include "engine/csv_export.h"
#include "engine/stored_value_text.h"
#include "engine/virtual_dataset.h"

namespace av {

namespace {

void AppendRow(const TVirtualDataSet& dataset, const std::vector<CopyColumn>& columns,
               std::int32_t record, std::string& out) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) out += ',';
    // StoredValueText gets the record number minus one, so record 1 reads index 0.
    std::string value = StoredValueText(dataset, record - 1, columns[i].field);
    // Line breaks are removed before quoting, so each row stays one line.
    std::erase_if(value, [](char c) { return c == '\r' || c == '\n'; });
    out += QuoteCsvValue(value);
  }
  out += "\r\n";
}

}  // namespace

std::string CopyRowsText(const TVirtualDataSet& dataset, const std::vector<CopyColumn>& columns,
                         const std::vector<std::int32_t>& records) {
  std::string out;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) out += ',';
    out += QuoteCsvValue(columns[i].title);
  }
  out += "\r\n";
  // An inactive dataset gives the title line alone.
  if (!dataset.Active()) return out;
  const int count = dataset.RecordCount();
  if (records.empty()) {
    if (count > 0) AppendRow(dataset, columns, dataset.RecNo(), out);
    return out;
  }
  for (const std::int32_t record : records) {
    // Numbers outside 1 to count are skipped, and a number listed twice is copied twice.
    if (record >= 1 && record <= count) AppendRow(dataset, columns, record, out);
  }
  return out;
}

}  // namespace av
