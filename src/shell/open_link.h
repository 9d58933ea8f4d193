// OpenLink of the article grid: a link cell names pictures in the source's
// "images/" folder. Each picture that is there is shown in the file
// browser; for one that is missing, a hint file telling the user where
// pictures belong is written into that folder and shown instead. Web
// addresses are never fetched.
//
// Main thread (it writes files with the retrying routines).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace av {

// "Bilder müssen in dieses Verzeichnis gelegt werden" (Windows-1252): the
// hint file's one line, and with ".txt" its name.
inline constexpr std::string_view kPictureHintText =
    "Bilder m\xFCssen in dieses Verzeichnis gelegt werden";

// root (with trailing "/") + source + "/images/".
std::string PicturesFolder(const std::string& root, std::string_view source);

// Shows a file in the platform's file browser.
using ShowFileFn = std::function<void(const std::string& file)>;

// Does nothing unless text is a link. Otherwise, for each link in it (split
// at 0xAC and blanks, each cleaned): shows pictures_folder + link when that
// file exists, else writes the hint file (creating the folder) and shows it.
// Answers how many files were shown.
int OpenLink(const std::string& pictures_folder, std::string_view text, const ShowFileFn& show);

}  // namespace av
