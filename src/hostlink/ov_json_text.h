// TOVJSONText: the JSON dialect we speak with Orvanta, written and read. The
// host expects 8-bit Windows-1252 text, not UTF-8, with a few escapes of its
// own, and its answers may be looser than standard JSON; both are part of
// the contract with the host and fixed here byte for byte.
//
// Generator (compact: no spaces, no line breaks):
//   number   up to 15 significant digits as FloatToText writes them, with "."
//            as the decimal separator whatever the process-wide one is
//   string   narrowed to Windows-1252 (characters without a byte become
//            "?"), between double quotes; bytes 08 09 0A 0C 0D as \b \t \n
//            \f \r; 22 2F 5C as backslash and the byte; 80 (the euro sign)
//            as \u20ac; other bytes below 20 as \u00XX in upper-case hex;
//            every other byte (7F, 81-FF too) as it is
//   true false null, lists [a,b], objects {"name":value,...}
// NaN and infinities come out as FloatToText writes them ("NAN", "INF"),
// which no parser reads; documents of ours never hold them. The generator
// recurses as deep as the tree is; parsed trees are at most kMaxDepth deep.
//
// Parser, lenient:
//   - an empty text, or only a UTF-8 byte-order mark (skipped), gives nothing
//   - one value after whitespace (every byte up to 20); the rest is ignored
//   - numbers: [+-]digits[.digits][(e|E)[+-]digits]; "5." fails
//   - strings: \" \' \/ \\ \b \f \n \r \t, \uXXXX as the UTF-8 bytes of the
//     code point except \u20ac, which gives the byte 80; a backslash with any
//     other character is dropped with it; \u without four hexadecimal
//     digits fails. The bytes are read as UTF-8 (one
//     to three bytes a character) when they are valid as such, else as
//     Windows-1252
//   - in lists and objects the commas are optional and a trailing one is
//     accepted
//   - lists and objects nest at most kMaxDepth deep, so a hostile answer
//     cannot exhaust the stack
//   - any failure (also a number beyond the double range) gives nothing; the
//     parser never throws and never reads past its input
//
// Stateless; callable from any thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "hostlink/ov_json.h"

namespace av {

class TOVJSONText {
 public:
  static constexpr int kMaxDepth = 512;

  // The empty text for nothing.
  static std::string GenerateText(const TOVCustomJSON* value);
  // nullptr when the text does not parse. The tree belongs to the caller.
  static std::unique_ptr<TOVCustomJSON> ParseText(std::string_view text);
};

// How the parser reads the bytes of a string once its escapes are resolved:
// as UTF-8 when every character is a valid sequence of one to three bytes
// (surrogates written as three bytes give their UTF-16 unit, so an escaped
// pair survives), else as Windows-1252.
std::u16string DecodeJsonStringBytes(std::string_view bytes);

}  // namespace av
