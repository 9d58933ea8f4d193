// The text-to-lines rule of whole files and multi-line texts: CR, LF and the
// pair CR LF each end a line (LF CR is two breaks), a NUL byte ends the text,
// the last line needs no terminator. Used by the import for supplier files,
// whose lines are then cut into fields one by one.
//
// Pure functions; callable from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace av {

// Replaces the content of lines with views into text, one per line, without
// their breaks. The views stay valid as long as text's bytes do. An empty text
// (or one starting with NUL) gives no lines; a break at the very end adds no
// empty last line.
void SplitTextLines(std::string_view text, std::vector<std::string_view>& lines);

// The same lines as copies.
std::vector<std::string> SplitTextLines(std::string_view text);

}  // namespace av
