// Desktop links as freedesktop launcher files: "[Desktop Entry]" of type
// Application whose Exec line starts the program with its arguments. The
// file is UTF-8 and executable, which desktops ask of a launcher before
// they trust it.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/code_page.h"
#include "common/error.h"
#include "platform/desktop_link.h"
#include "platform/posix/user_dirs.h"

namespace av::platform {
namespace {

// Compared without regard to case, so a name already ending in ".DESKTOP" keeps its own spelling
// and no second extension is added.
constexpr std::string_view kExtension = ".desktop";

// System encoding (UTF-8), without trailing "/".
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  std::string folder = home != nullptr ? home : "";
  if (folder.empty()) {
    // An unset or empty HOME falls back to the password entry of the effective user; if that fails
    // too, the folder stays empty.
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_dir) {
      folder = entry->pw_dir;
    }
  }
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  // Because trailing slashes are stripped, "/" becomes the empty text, and home + "/Desktop" then
  // gives "/Desktop" rather than "//Desktop".
  return folder;
}

// Returns the empty text if the file cannot be opened, and whatever was read so far if a read
// fails. EINTR is retried.
std::string ReadSmallFile(const std::string& path) {
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

std::string DesktopFolderUtf8() {
  const std::string home = HomeFolder();
  const char* config_home = std::getenv("XDG_CONFIG_HOME");
  // Only an absolute XDG_CONFIG_HOME is used; a relative or empty one falls back to home +
  // "/.config".
  std::string config = config_home != nullptr && config_home[0] == '/' ? config_home : "";
  if (config.empty()) config = home + "/.config";
  while (!config.empty() && config.back() == '/') config.pop_back();
  std::string desktop =
      UserDirFromText(ReadSmallFile(config + "/user-dirs.dirs"), "XDG_DESKTOP_DIR", home);
  if (desktop.empty()) desktop = home + "/Desktop";
  // desktop cannot be empty here because of the line above, so back() always has a character to
  // read; the result always ends in "/".
  if (desktop.back() != '/') desktop += '/';
  return desktop;
}

// A string value of a key file: backslashes and line breaks escaped.
std::string KeyValue(std::string_view utf8) {
  // Example: a name with a tab between "A" and "B" becomes the five characters A, \, t and B.
  std::string value;
  for (const char c : utf8) {
    switch (c) {
      case '\\':
        value += "\\\\";
        break;
      case '\n':
        value += "\\n";
        break;
      case '\r':
        value += "\\r";
        break;
      case '\t':
        value += "\\t";
        break;
      default:
        value += c;
    }
  }
  return value;
}

// One word of the Exec line: double quoted, with the characters the quotes
// do not protect escaped, "%" doubled so it is no field code.
std::string ExecWord(std::string_view utf8) {
  // Example: 50%$x becomes "50%%\$x" with its quotes, since the shell would expand $ and % would
  // be read as a field code.
  std::string word = "\"";
  for (const char c : utf8) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') word += '\\';
    if (c == '%') word += '%';
    word += c;
  }
  word += '"';
  return word;
}

// Exec words are escaped twice: first by ExecWord for the quoting, then by KeyValue for the key
// file. A single backslash in a path therefore ends up as four in the file. Comment, Path and Icon
// are left out when they are empty.
std::string LinkText(const DesktopLink& link, const std::string& name_utf8) {
  std::string exec = ExecWord(AnsiToUtf8(link.program));
  for (const std::string& argument : link.arguments) exec += ' ' + ExecWord(AnsiToUtf8(argument));
  std::string text = "[Desktop Entry]\nType=Application\n";
  text += "Name=" + KeyValue(name_utf8) + "\n";
  if (!link.description.empty()) text += "Comment=" + KeyValue(AnsiToUtf8(link.description)) + "\n";
  text += "Exec=" + KeyValue(exec) + "\n";
  if (!link.working_folder.empty()) {
    text += "Path=" + KeyValue(AnsiToUtf8(link.working_folder)) + "\n";
  }
  if (!link.icon.empty()) text += "Icon=" + KeyValue(AnsiToUtf8(link.icon)) + "\n";
  text += "Terminal=false\n";
  return text;
}

[[noreturn]] void Fail(const std::string& path_utf8, int error) {
  throw IoError(Utf8ToAnsi("Die Verknüpfung \"" + path_utf8 + "\" kann nicht geschrieben werden.") +
                    "\r\n" + Utf8ToAnsi(std::strerror(error)),
                error);
}

// Creates each prefix up to a slash, skipping the leading one. "/home/u/Desktop/" gives "/home",
// "/home/u" and "/home/u/Desktop". EEXIST is ignored, so existing parts pass.
void MakeFolders(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) Fail(folder, errno);
  }
}

}  // namespace

std::string DesktopFolder() {
  return Utf8ToAnsi(DesktopFolderUtf8());
}

std::string CreateDesktopLink(const DesktopLink& link) {
  std::string name = AnsiToUtf8(link.name);
  std::string file_name = name;
  const bool has_extension =
      file_name.size() >= kExtension.size() &&
      AnsiSameText(std::string_view(file_name).substr(file_name.size() - kExtension.size()),
                   kExtension);
  // Example: "Tool.desktop" gives Name=Tool and the file Tool.desktop, while "Tool" gives the same
  // two by appending the extension.
  if (has_extension) {
    name.resize(name.size() - kExtension.size());
  } else {
    file_name += kExtension;
  }
  const std::string folder = DesktopFolderUtf8();
  MakeFolders(folder);
  const std::string path = folder + file_name;
  // The hidden temporary sits in the same folder, so the rename stays on one file system and
  // replaces the launcher in one step; a reader never sees a half-written file.
  const std::string temporary = folder + "." + file_name + ".tmp";
  const std::string text = LinkText(link, name);

  // The mode 0700 is further reduced by the umask; the final 0755 is set with fchmod after
  // writing.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0700);
  if (fd < 0) Fail(path, errno);
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      ::unlink(temporary.c_str());
      Fail(path, error);
    }
    written += static_cast<std::size_t>(n);
  }
  // Launchers must be executable to be trusted; others may read them.
  if (::fchmod(fd, 0755) != 0 || ::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    Fail(path, error);
  }
  // A failing close is checked before the rename, so that a launcher whose data may not have been
  // written never replaces the old one.
  if (::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    Fail(path, error);
  }
  return Utf8ToAnsi(path);
}

}  // namespace av::platform
