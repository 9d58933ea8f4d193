// The file dialog of the grid's "als CSV speichern" commands: the toolkit's
// open-style dialog under the dialog and folder key "CSV.Import", which
// remembers its folder in "OSOpenSaveFile.CSV.Import" and its filter in
// "OSOpenSaveFile.CSV.Import.FI" of "UserMode.INI".
//
// Main thread only.
#pragma once

#include <QString>
#include <string_view>

class QWidget;

namespace av::ui {

inline constexpr std::string_view kCsvDialogKey = "CSV.Import";

// The chosen file name, or empty when the dialog was cancelled. A name
// without extension gets ".CSV".
QString AskCsvFileName(QWidget* parent);

}  // namespace av::ui
