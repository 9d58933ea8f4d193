/*
 * Scans the user-dirs text line by line, trimming blanks and a trailing carriage return, keeps the
 * value of the last line that assigns the key, then turns that value into an absolute folder.
 */
#include "platform/posix/user_dirs.h"

namespace av::platform {

std::string UserDirFromText(std::string_view text, std::string_view key, const std::string& home) {
  const std::string assignment = std::string(key) + "=";
  std::string value;
  bool found = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
      line.remove_suffix(1);
    }
    if (!line.starts_with(assignment)) continue;
    line.remove_prefix(assignment.size());
    // Cleared on each match, so a later assignment replaces an earlier one.
    value.clear();
    if (!line.empty() && line.front() == '"') {
      // Shell double quotes: a backslash takes the next character literally.
      for (std::size_t i = 1; i < line.size() && line[i] != '"'; ++i) {
        // For the value "$HOME/A\"B" the result is $HOME/A"B; an unclosed quote runs to the end of
        // the line.
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        value += line[i];
      }
    } else {
      value = line;
    }
    found = true;
  }
  if (!found) return "";

  std::string path;
  if (value.starts_with("$HOME")) {
    const std::string_view rest = std::string_view(value).substr(5);
    if (!rest.empty() && rest.front() != '/') return "";  // "$HOMEX" is another variable
    path = home + std::string(rest);
  } else if (value.starts_with("/")) {
    path = value;
  } else {
    return "";  // relative paths are not allowed in that file
  }
  while (!path.empty() && path.back() == '/') path.pop_back();
  // Trailing slashes go, so with home /home/u the value $HOME/ gives /home/u, and a value of only
  // slashes gives /.
  return path.empty() ? "/" : path;
}

}  // namespace av::platform
