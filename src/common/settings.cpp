/*
 * Stores single integer and string settings in one section of an INI file. The file lives in a
 * switchable folder, which is the program folder until UseSettingsFolder picks another. Every
 * access holds one mutex for its whole read or read-modify-write, and each write re-reads the
 * file, changes one key and replaces the file atomically, so other keys and sections survive.
 * Failures never reach the caller: reads fall back to the default and writes are dropped.
 */
#include "common/settings.h"

#include <mutex>
#include <optional>

#include "common/error.h"
#include "common/file_routines.h"
#include "common/ini_file.h"
#include "common/number_format.h"
#include "common/paths.h"
#include "platform/env.h"

namespace av {
namespace {

std::mutex& SettingsMutex() {
  static std::mutex mutex;
  return mutex;
}

// Guarded by SettingsMutex; empty means "the program's folder".
std::string& FolderSlot() {
  static std::string folder;
  return folder;
}

std::string CurrentFolderLocked() {
  std::string& folder = FolderSlot();
  // An empty slot means the program folder, which is asked for anew on each call.
  if (folder.empty()) return platform::Env::Current().ProgramFolder();
  return folder;
}

std::string SettingsFileLocked() {
  return CurrentFolderLocked() + std::string(kSettingsFileName);
}

std::optional<std::string> ReadRawLocked(std::string_view key) {
  try {
    platform::Env& env = platform::Env::Current();
    const std::string file = SettingsFileLocked();
    // A missing file and any read or parse error both give no value, so the caller's default
    // applies.
    if (!env.FileExists(file)) return std::nullopt;
    return IniFile::Parse(env.ReadFile(file)).Read(kSettingsSection, key);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void WriteRawLocked(std::string_view key, std::string raw) {
  // A line break would end the value early and could smuggle in other keys.
  for (char& c : raw) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  try {
    platform::Env& env = platform::Env::Current();
    const std::string file = SettingsFileLocked();
    IniFile ini;
    // A missing file starts an empty INI, so the first write creates it.
    if (env.FileExists(file)) ini = IniFile::Parse(env.ReadFile(file));
    ini.Write(kSettingsSection, key, raw);
    ReplaceFileAtomically(file, ini.ToText());
  } catch (const std::exception&) {
    // A lost setting is not worth interrupting the user for.
  }
}

}  // namespace

void UseSettingsFolder(const std::string& folder) {
  std::lock_guard lock(SettingsMutex());
  const std::string target = IncludeTrailingSlash(folder);
  platform::Env& env = platform::Env::Current();
  try {
    const std::string own = target + std::string(kSettingsFileName);
    const std::string program = env.ProgramFolder() + std::string(kSettingsFileName);
    // The program folder's file is copied only when the new folder has none, so settings already
    // there are never overwritten.
    if (!env.FileExists(own) && env.FileExists(program)) {
      ReplaceFileAtomically(own, env.ReadFile(program));
    }
  } catch (const std::exception&) {
    // Without the copy the data root simply starts with default settings.
  }
  FolderSlot() = target;
}

std::string SettingsFolder() {
  std::lock_guard lock(SettingsMutex());
  return CurrentFolderLocked();
}

int ReadModeInteger(std::string_view key, int default_value, bool write_back) {
  // An empty key reads and writes nothing and takes no lock.
  if (key.empty()) return default_value;
  std::lock_guard lock(SettingsMutex());
  const auto raw = ReadRawLocked(key);
  const int value = raw ? IniFile::ReadIntegerValue(*raw, default_value) : default_value;
  // write_back stores the value actually used, in the form IntToText gives it, so a default also
  // ends up in the file.
  if (write_back) WriteRawLocked(key, IntToText(value));
  return value;
}

void WriteModeInteger(std::string_view key, int value) {
  if (key.empty()) return;
  std::lock_guard lock(SettingsMutex());
  WriteRawLocked(key, IntToText(value));
}

std::string ReadModeString(std::string_view key, std::string_view default_value, bool write_back) {
  if (key.empty()) return std::string(default_value);
  std::lock_guard lock(SettingsMutex());
  const auto raw = ReadRawLocked(key);
  std::string value = raw ? UnquoteSetting(*raw) : std::string(default_value);
  if (write_back) WriteRawLocked(key, QuoteSetting(value));
  return value;
}

void WriteModeString(std::string_view key, std::string_view value) {
  if (key.empty()) return;
  std::lock_guard lock(SettingsMutex());
  WriteRawLocked(key, QuoteSetting(value));
}

std::string QuoteSetting(std::string_view value) {
  std::string out = "\"";
  for (char c : value) {
    out += c;
    // Quotes inside the value are doubled, so a"b becomes "a""b".
    if (c == '"') out += '"';
  }
  out += '"';
  return out;
}

std::string UnquoteSetting(std::string_view raw) {
  if (raw.empty() || raw.front() != '"') return std::string(raw);
  std::string out;
  for (std::size_t i = 1; i < raw.size(); ++i) {
    if (raw[i] != '"') {
      out += raw[i];
    } else if (i + 1 < raw.size() && raw[i + 1] == '"') {
      out += '"';
      ++i;
    } else {
      return out;  // the closing quote; anything after it is not part of the value
    }
  }
  return std::string(raw);  // no closing quote: not a quoted value after all
}

}  // namespace av
