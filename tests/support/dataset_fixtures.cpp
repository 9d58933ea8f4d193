/*
 * Helpers for tests: hex conversion of byte strings, and datasets of text fields that are filled
 * row by row and read back column by column.
 */
#include "support/dataset_fixtures.h"

namespace av::test {

// Characters that are not hex digits are skipped, and pairs of digits form one byte each. For
// example, "4a 5" yields the single byte 0x4A, and the unpaired trailing digit is dropped.
std::string Unhex(std::string_view hex) {
  std::string out;
  int high = -1;
  for (char c : hex) {
    int v;
    if (c >= '0' && c <= '9') {
      v = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      v = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
      v = c - 'a' + 10;
    } else {
      continue;
    }
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<char>(high * 16 + v));
      high = -1;
    }
  }
  return out;
}

// An empty input gives an empty text with no blanks.
std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : bytes) {
    if (!out.empty()) out += ' ';
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

void OpenTextDataset(TVirtualDataSet& dataset, const std::vector<std::string>& names, int size) {
  for (const std::string& name : names) dataset.AddFieldDef(name, FieldType::kString, size);
  dataset.Open();
}

void AppendRows(TVirtualDataSet& dataset, const std::vector<std::vector<std::string>>& rows) {
  for (const auto& row : rows) {
    dataset.Append();
    for (std::size_t i = 0; i < row.size(); ++i) {
      dataset.Fields(static_cast<int>(i)).SetAsString(row[i]);
    }
    dataset.Post();
  }
}

// The loop runs from First to Eof, so the cursor is left past the last record.
std::vector<std::string> Column(TVirtualDataSet& dataset, int field) {
  std::vector<std::string> out;
  for (dataset.First(); !dataset.Eof(); dataset.Next()) {
    out.push_back(dataset.Fields(field).AsString());
  }
  return out;
}

}  // namespace av::test
