// The user's folders that xdg-user-dirs records in ~/.config/user-dirs.dirs
// ("XDG_DOCUMENTS_DIR", "XDG_DESKTOP_DIR" ...).
#pragma once

#include <string>
#include <string_view>

namespace av::platform {

// The folder the line "<key>=..." of a user-dirs.dirs text names, without a
// trailing "/" ("/" for the root), or empty when there is no such line or
// it names no absolute folder. Like the shell that sources the file, the
// last assignment wins; "$HOME" at its start is home; a value in double
// quotes takes the character after a backslash literally.
std::string UserDirFromText(std::string_view text, std::string_view key, const std::string& home);

}  // namespace av::platform
