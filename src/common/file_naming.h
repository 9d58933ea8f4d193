// The rules that turn user texts into file names: safe source and tree file
// names, and the reversible naming of category files. Pure functions;
// callable from any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace av {

// Removes every character with code 1 to 31, then (with drop_blanks) every
// blank, then every \ ? | > < : / * and double quote, and trims the result.
std::string MakeSafeFileName(std::string_view text, bool drop_blanks);

// The file of a category in a source's category folder: bytes that file
// systems or shells treat specially become "%XX", reserved device names get a
// leading "_". category_path may already start with the folder.
std::string EncodeCategoryFileName(std::string_view category_folder,
                                   std::string_view category_path);
// The longest file name most file systems take, in bytes.
inline constexpr std::size_t kMaxFileNameBytes = 255;
// A name longer than the limit keeps its extension and is cut to fit, with a
// fingerprint of the whole name in place of the rest, so that long category
// names never lose their file and stay distinct. Shorter names are unchanged.
std::string FitFileNameLimit(const std::string& name);

// Reverses EncodeCategoryFileName on the file name part of path.
std::string DecodeCategoryFileName(std::string_view path);

}  // namespace av
