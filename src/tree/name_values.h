// A list of "Name=Value" lines, as the last-state file holds them. Names
// are compared ignoring case; the value is everything after the first "=".
// Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

#include "common/file_routines.h"

namespace av {

// The value of the first line named name, or empty.
std::string ReadNameValue(const StringList& list, std::string_view name);
// Replaces the value of the first line named name, or appends a line. An
// empty value removes the line instead: empty values are not written.
void WriteNameValue(StringList& list, std::string_view name, std::string_view value);

}  // namespace av
