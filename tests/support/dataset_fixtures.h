// Helpers for tests of datasets and record files: hex dumps of bytes, and
// small datasets built from tables of texts. Main test thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/virtual_dataset.h"

namespace av::test {

// "54 50 46 30" -> the four bytes; blanks and line breaks are ignored.
std::string Unhex(std::string_view hex);
// The bytes as upper-case hex pairs separated by single blanks.
std::string Hex(std::string_view bytes);

// Opens `dataset` with one ftString field of `size` per name.
void OpenTextDataset(TVirtualDataSet& dataset, const std::vector<std::string>& names,
                     int size = 100);
// Appends one record per row; row[i] goes to field i (the empty text is null).
void AppendRows(TVirtualDataSet& dataset, const std::vector<std::vector<std::string>>& rows);
// The text of field `field` of every record, in record order (moves the
// cursor to the end).
std::vector<std::string> Column(TVirtualDataSet& dataset, int field);

}  // namespace av::test
