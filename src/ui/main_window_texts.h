// The fixed texts of the main window and the caption rule, without Qt so
// they can be tested on their own. Windows-1252 like every core text.
// Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace av::ui {

inline constexpr std::string_view kApplicationTitle = "CSV-DATANORM4/5-Excel Reverura & Zozozo";
inline constexpr std::string_view kDesignCaption = "CSV Reverura & Zozozo";
inline constexpr std::string_view kNoHostCaption = "Orvanta l\xE4uft nicht!";
// The window key of the main window's layout.
inline constexpr std::string_view kMainLayoutKey = "cx_sk002";
inline constexpr std::string_view kConstructViewCaption =
    "Ansicht automatisch konstruieren <br>(<b>Die aktuelle Ansicht geht dabei verloren)";
inline constexpr std::string_view kStopSearchHint = "Suche aufheben";

// The caption for the host's "VERSION" answer: "Orvanta läuft nicht!" when
// it is empty, else "Version " + everything after its first comma +
// " | Programmversion " + own_version.
std::string CaptionFor(std::string_view version_answer, std::string_view own_version);

// The info strip's markup around a text: a link without underline, so that
// a click anywhere on it is taken.
std::string InfoBarMarkup(std::string_view text);

// The program's own version, from the build ("0" when unknown).
std::string ProgramVersion();

}  // namespace av::ui
