// The program's settings file "UserMode.INI", section MODE. It lives in the
// settings folder: the program's folder until the data root takes over
// (UseSettingsFolder). Reads never fail (they give the default); writes that
// fail are lost silently, as a setting is never worth an error message.
//
// Every call reads the file again, so the file stays the reference when
// several windows or processes touch it. Thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace av {

inline constexpr std::string_view kSettingsFileName = "UserMode.INI";
inline constexpr std::string_view kSettingsSection = "MODE";

// Makes folder the settings folder; when it has no "UserMode.INI" but the
// program's folder has one, that file is copied over first.
void UseSettingsFolder(const std::string& folder);
// The current settings folder, with trailing "/".
std::string SettingsFolder();

int ReadModeInteger(std::string_view key, int default_value, bool write_back = false);
void WriteModeInteger(std::string_view key, int value);
// A stored value that begins with a double quote is unquoted (doubled quotes
// inside become single ones).
std::string ReadModeString(std::string_view key, std::string_view default_value,
                           bool write_back = false);
// Stored in double quotes with inner double quotes doubled, so that leading
// blanks and quotes survive.
void WriteModeString(std::string_view key, std::string_view value);

// The quoting used for text settings.
std::string QuoteSetting(std::string_view value);
std::string UnquoteSetting(std::string_view raw);

}  // namespace av
