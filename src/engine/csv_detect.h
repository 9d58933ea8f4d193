// The import's treatment of a supplier file's text: which separator its header
// uses, the UTF-8 byte order mark at its start, and the per-value choice
// between UTF-8 and Windows-1252 (a supplier file may be either, and some mix
// both, so each value is decided on its own).
//
// Pure functions; callable from any thread.
#pragma once

#include <string>
#include <string_view>

namespace av {

// ",", ";" or TAB, by counting the header's fields under each (split as the
// import splits lines). A candidate wins when it gives more fields than the
// candidate tried just before it, so "," stays unless ";" or TAB beats its
// predecessor. Note that a TAB (a control character) also ends fields under
// "," and ";", so a header cut only by TABs ties and keeps ",".
char DetectSeparator(std::string_view header_line);

// The separator the import uses for a header line: TAB when the line holds a
// TAB and neither ";" nor "," outside quoted fields (fields cut at TABs, a
// field quoted when it starts with a double quote), else DetectSeparator.
// DetectSeparator alone can never choose TAB for such a line (see above), and
// the TAB-separated supplier files that exist would be split wrongly.
char DetectImportSeparator(std::string_view header_line);

// line without the three bytes EF BB BF when it starts with them.
std::string_view StripUtf8Bom(std::string_view line);
void StripUtf8BomInPlace(std::string& line);

// value decoded from UTF-8 to Windows-1252 when it decodes (leniently, see
// utf8_lenient.h; characters the code page lacks become "?"), otherwise value
// unchanged. Pure ASCII, the bulk of every file, comes back without decoding.
std::string DecodeUtf8OrKeep(std::string_view value);
// The same into out, reusing its capacity: for loops over many values.
// value must not view out's own bytes.
void DecodeUtf8OrKeep(std::string_view value, std::string& out);

}  // namespace av
