// Links on the user's desktop that start a program with arguments (the
// source list window puts one there for a source, which then opens
// directly). On Linux a freedesktop launcher file ".desktop"; the desktop
// folder is XDG_DESKTOP_DIR of the user-dirs file, else ~/Desktop.
//
// Any thread. Paths and texts are Windows-1252, as everywhere in the core.
#pragma once

#include <string>
#include <vector>

namespace av::platform {

struct DesktopLink {
  // The link's file name without extension; the platform's extension is
  // added unless the name already ends with it (ignoring case).
  std::string name;
  std::string program;
  std::vector<std::string> arguments;
  std::string working_folder;
  std::string description;
  // A picture file; none: the desktop's default.
  std::string icon;
};

// The desktop folder, with trailing "/" (it need not exist).
std::string DesktopFolder();

// Writes the link into the desktop folder (created when missing), replacing
// one of the same name; answers its path. Throws IoError.
std::string CreateDesktopLink(const DesktopLink& link);

}  // namespace av::platform
