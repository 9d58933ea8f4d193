// The lenient UTF-8 decoder of stored and imported text: a byte below 128 is
// one character; any byte with bit 7 set starts a sequence of two bytes, or
// of three when its bit 5 is set. Continuation bytes must be 10xxxxxx. The
// character is the low 6 bits of the lead byte followed by the low 6 bits of
// each continuation byte, cut to 16 bits. Overlong forms and surrogates pass;
// a lead byte at the end or a bad continuation byte fails the whole text.
//
// Pure functions; callable from any thread.
#pragma once

#include <string>
#include <string_view>

namespace av {

// Replaces `out` with the decoded characters; false (out unspecified) when
// the bytes do not decode.
bool DecodeUtf8Lenient(std::string_view bytes, std::u16string& out);
// The same, converted straight to Windows-1252 as Utf16ToAnsi would ("?" for
// characters the code page lacks, one "?" for a surrogate pair). Replaces
// `out`, reusing its capacity; `bytes` must not point into `out`. On
// failure `out` is empty.
bool DecodeUtf8LenientToAnsi(std::string_view bytes, std::string& out);

}  // namespace av
