// The texts and small rules of the source list window, kept free of the
// window toolkit: the list items (name, code 8, file of the last import),
// the progress text of conversions, the context menu's captions, the paste
// question, the desktop link's name and its confirmation, the file dialog's
// filter. All texts are Windows-1252 mini-HTML.
//
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/progress.h"

namespace av {

// Separates a list item's name from the file of its last import.
inline constexpr char kListItemSeparator = '\x08';

// The window's persistence key and the keys of its file dialog.
inline constexpr std::string_view kSourceListWindowKey = "TDeliveryEdit";
inline constexpr std::string_view kSourceDialogKey = "TCSVRequest.Dir";
inline constexpr std::string_view kSourceDialogFolderKey = "TCSVRequest.Dim";

// The file dialog's filter: pairs of description and patterns, "|" between
// all of them, patterns of one entry joined by ";".
inline constexpr std::string_view kSourceFileFilter =
    "CSV Zeug (.CSV)|*.CSV|Datanorm4 und 5 (*.*)|*.*|Excel (*.XL*)|*.XLS;*.XLSX;*.XLSM;*.XLSB;"
    "*.XLTX;*.XLTM|Openoffice (*.ODS)|*.ODS";

// Where a pasted "CSV" clipboard text is saved before its import.
inline constexpr std::string_view kClipFileName = "clip.csv";

// The name a desktop link carries before the source's name.
inline constexpr std::string_view kLinkTitle = "Reverura & Zozozo";

struct TLBText {
  std::string Name;
  std::string OrgFile;
  std::string Html;
};

// name + code 8 + org_file.
std::string ListItemText(std::string_view name, std::string_view org_file);
// Name before the first code 8, OrgFile after it; Html is the bold name,
// then (with an OrgFile) "<br>" and the file in blue.
TLBText ReadListItem(std::string_view item);

// The progress panel's text for a conversion's report.
std::string ProgressText(std::int64_t done, std::int64_t total, ProgressKind kind,
                         double elapsed_seconds);

// Context menu captions for the selected name and its last file.
std::string DesktopMenuCaption(std::string_view name);
std::string DeleteMenuCaption(std::string_view name);
std::string ResyncMenuCaption(std::string_view org_file);

// Ctrl+V with "CSV" data: the question before the selected source is
// replaced.
std::string PasteQuestion(std::string_view name);

// The desktop link's name without extension: the link title, a blank and
// the source name without double quotes.
std::string DesktopLinkName(std::string_view name);
// The confirmation after the link was written.
std::string DesktopLinkMessage(std::string_view name);
// Shown instead when the link could not be written.
std::string DesktopLinkFailedMessage(std::string_view error);

// The filter's entries as (description, patterns) pairs.
std::vector<std::pair<std::string, std::vector<std::string>>> SplitFileFilter(
    std::string_view filter);

// The lines of a "CSV" clipboard text: cut at a terminating NUL when there
// is one.
std::string ClipboardCsvText(std::string_view data);

}  // namespace av
