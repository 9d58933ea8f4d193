#include "platform/file_browser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "support/scratch_dir.h"

namespace av::platform {
namespace {

using test::ScratchDir;

// Sets an environment variable (or removes it) for one test.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) previous_ = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~EnvVar() {
    if (previous_) {
      ::setenv(name_, previous_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

// A PATH of stand-ins for dbus-send and xdg-open that log their arguments
// (one line per call) and exit with the status given.
class FakePrograms {
 public:
  FakePrograms(const ScratchDir& dir, int dbus_status) : dir_(dir), bin_(dir.path() + "bin/") {
    if (!dir.Exists(bin_)) dir.MakeFolder(bin_);
    Write("dbus-send", dbus_status);
    Write("xdg-open", 0);
  }
  std::string bin() const { return bin_.substr(0, bin_.size() - 1); }
  std::string log() const {
    return dir_.Exists(dir_.path() + "log") ? dir_.ReadFile(dir_.path() + "log") : std::string();
  }
  // Waits up to 10 s for the log to hold this many lines.
  std::string WaitForLines(int lines) const {
    for (int i = 0; i < 1000; ++i) {
      const std::string text = log();
      int count = 0;
      for (const char c : text) count += c == '\n';
      if (count >= lines) return text;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return log();
  }

 private:
  void Write(const std::string& name, int status) const {
    const std::string path = bin_ + name;
    dir_.WriteFile(path, "#!/bin/sh\necho \"" + name + " $*\" >> '" + dir_.path() + "log'\nexit " +
                             std::to_string(status) + "\n");
    ::chmod(path.c_str(), 0755);
  }

  const ScratchDir& dir_;
  std::string bin_;
};

TEST(FileBrowserTest, AsksTheFileManagerToSelectTheFile) {
  ScratchDir dir;
  FakePrograms programs(dir, 0);
  EnvVar path("PATH", programs.bin().c_str());
  EnvVar bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nowhere");
  // The name in the system's Windows-1252; on disk and in the URI it is
  // UTF-8, blank and "ä" percent-encoded.
  dir.WriteFile(dir.path() + "Bild \xC3\xA4.jpg", "x");

  ASSERT_TRUE(ShowInFileBrowser(dir.path() + "Bild \xE4.jpg"));
  EXPECT_EQ(programs.WaitForLines(1),
            "dbus-send --bus=unix:path=/nowhere --print-reply --reply-timeout=3000 "
            "--dest=org.freedesktop.FileManager1 --type=method_call "
            "/org/freedesktop/FileManager1 org.freedesktop.FileManager1.ShowItems "
            "array:string:file://" +
                dir.path() + "Bild%20%C3%A4.jpg string:\n");
  // The call was answered: no folder window besides.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(programs.log().find("xdg-open"), std::string::npos);
}

TEST(FileBrowserTest, OpensTheFolderWhenTheFileManagerCannotSelect) {
  ScratchDir dir;
  const std::string folder = dir.path() + "Bilder";
  dir.MakeFolder(folder);
  const std::string picture = folder + "/a.jpg";
  dir.WriteFile(picture, "x");
  const std::string opened = "xdg-open " + folder + "\n";

  {  // No file manager service answers.
    FakePrograms programs(dir, 1);
    EnvVar path("PATH", programs.bin().c_str());
    EnvVar bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nowhere");
    ASSERT_TRUE(ShowInFileBrowser(picture));
    const std::string log = programs.WaitForLines(2);
    EXPECT_EQ(log.substr(0, 9), "dbus-send");
    EXPECT_EQ(log.substr(log.find('\n') + 1), opened);
    ::unlink((dir.path() + "log").c_str());
  }
  {  // No bus of the user's.
    FakePrograms programs(dir, 0);
    EnvVar path("PATH", programs.bin().c_str());
    EnvVar bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
    ASSERT_TRUE(ShowInFileBrowser(picture));
    EXPECT_EQ(programs.WaitForLines(1), opened);
    ::unlink((dir.path() + "log").c_str());
  }
  {  // A picture that is not there yet: its folder.
    FakePrograms programs(dir, 0);
    EnvVar path("PATH", programs.bin().c_str());
    EnvVar bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nowhere");
    ASSERT_TRUE(ShowInFileBrowser(folder + "/fehlt.jpg"));
    EXPECT_EQ(programs.WaitForLines(1), opened);
  }
}

TEST(FileBrowserTest, FailsWithoutAnyProgram) {
  ScratchDir dir;
  dir.MakeFolder(dir.path() + "leer");
  EnvVar path("PATH", (dir.path() + "leer").c_str());
  EnvVar bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nowhere");
  dir.WriteFile(dir.path() + "a.jpg", "x");
  EXPECT_FALSE(ShowInFileBrowser(dir.path() + "a.jpg"));
}

}  // namespace
}  // namespace av::platform
