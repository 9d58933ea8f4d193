// The word and column lists of the word scanners and the search job: runs of
// blanks reduced to one, lists cut by comma-text splitting, column names
// matched to a dataset's fields. Pure functions; callable from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/virtual_dataset.h"

namespace av {

// Every run of blanks (" ") replaced by one blank.
std::string ReduceSpaceRuns(std::string_view text);

// CommaTextSplit of ReduceSpaceRuns(text).
std::vector<std::string> SplitScanList(std::string_view text);

// The indexes of the field definitions whose names occur in names (ignoring
// case), in field order.
std::vector<int> MatchFieldIndexes(const std::vector<FieldDef>& defs,
                                   const std::vector<std::string>& names);

}  // namespace av
