#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <thread>

#include "common/code_page.h"
#include "platform/file_browser.h"

extern char** environ;

namespace av::platform {

bool ShowInFileBrowser(const std::string& file) {
  // xdg-open knows no "select this file"; it opens the folder, which is what
  // the user needs to drop a picture in or to find it.
  const std::size_t slash = file.find_last_of('/');
  const std::string_view folder = slash == std::string::npos ? std::string_view(".")
                                  : slash == 0               ? std::string_view("/")
                                               : std::string_view(file).substr(0, slash);
  const std::string native = AnsiToUtf8(folder);
  char program[] = "xdg-open";
  char* argv[] = {program, const_cast<char*>(native.c_str()), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0) return false;
  // Reaped on the side: the caller (a window) must not wait for a browser.
  std::thread([child] {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace av::platform
