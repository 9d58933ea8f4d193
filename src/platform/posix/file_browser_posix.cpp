// The desktop's file manager through the freedesktop interfaces: first the
// D-Bus call org.freedesktop.FileManager1.ShowItems, which opens the folder
// with the file selected (Nautilus, Dolphin, Nemo, Caja, Thunar ...), sent
// with dbus-send on the user's bus; where there is none, no such service or the
// file is missing, xdg-open opens the folder.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/code_page.h"
#include "platform/file_browser.h"

extern char** environ;

namespace av::platform {

namespace {

// Whether PATH names an executable program of this name.
bool ProgramInPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string_view rest(path);
  while (true) {
    const std::size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    // Built in one buffer: GCC 12 warns falsely (-Wrestrict) on chained +.
    std::string candidate(folder.empty() ? std::string_view(".") : folder);
    candidate.append(1, '/').append(program);
    if (access(candidate.c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

// Starts the program and answers its exit status, -1 when it did not run.
int RunAndWait(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file URI of an absolute path: bytes other than the unreserved ones and
// "/" percent-encoded.
std::string FileUri(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                       (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                       byte == '~' || byte == '/';
    if (plain) {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 15];
    }
  }
  return uri;
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

}  // namespace

bool ShowInFileBrowser(const std::string& file) {
  const std::size_t slash = file.find_last_of('/');
  const std::string_view folder = slash == std::string::npos ? std::string_view(".")
                                  : slash == 0               ? std::string_view("/")
                                               : std::string_view(file).substr(0, slash);
  std::string native_folder = AnsiToUtf8(folder);
  std::string native_file = AnsiToUtf8(file);

  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const bool bus = address != nullptr && *address != '\0' && !native_file.empty() &&
                   native_file.front() == '/' && FileExists(native_file) &&
                   ProgramInPath("dbus-send");
  const bool opener = ProgramInPath("xdg-open");
  if (!bus && !opener) return false;
  // Both programs are waited for on the side: the caller (a window) must not
  // wait for a file manager.
  std::string bus_option = bus ? "--bus=" + std::string(address) : std::string();
  std::thread([bus, opener, bus_option = std::move(bus_option),
               native_folder = std::move(native_folder), native_file = std::move(native_file)] {
    if (bus &&
        RunAndWait({"dbus-send", bus_option, "--print-reply", "--reply-timeout=3000",
                    "--dest=org.freedesktop.FileManager1", "--type=method_call",
                    "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems",
                    "array:string:" + FileUri(native_file), "string:"}) == 0) {
      return;
    }
    if (opener) RunAndWait({"xdg-open", native_folder});
  }).detach();
  return true;
}

}  // namespace av::platform
