// The text of one stored value of a dataset, read by record and field
// without moving the cursor: what TField::AsString gives for that record.
// The grid draws and copies cells through it, so a screen of cells costs a
// screen of look-ups however large the dataset is.
//
// The dataset's thread.
#pragma once

#include <cstdint>
#include <string>

namespace av {

class TVirtualDataSet;

// record: 0-based position; field: 0-based index. The dataset must be open
// and both in range.
std::string StoredValueText(const TVirtualDataSet& dataset, std::int64_t record, int field);

}  // namespace av
