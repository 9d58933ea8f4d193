// The toolkit's file dialog as the program's windows use it: it starts in
// the folder chosen last time under its folder key and with the filter
// chosen last time under its dialog key, and remembers both in
// "UserMode.INI" ("OSOpenSaveFile." + folder key, and "OSOpenSaveFile." +
// dialog key + ".FI", the 1-based filter index).
//
// Main thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <string_view>

class QWidget;

namespace av::ui {

inline constexpr std::string_view kOpenSaveFileKeyPrefix = "OSOpenSaveFile.";

struct OpenSaveDialog {
  std::string_view dialog_key;
  std::string_view folder_key;
  QStringList filters;
  // Added to a name typed without extension.
  QString default_suffix;
  enum class Mode {
    kOpenExisting,  // an existing file
    kOpenAny,       // open-style, but a new name may be typed
    kSave,          // save-style
  };
  Mode mode = Mode::kOpenExisting;
  // Set: the dialog starts here instead of the remembered folder.
  QString folder;
  // Set: the name proposed in a save-style dialog.
  QString proposed_name;
};

// The chosen file, or empty when the dialog was cancelled.
QString AskFileName(QWidget* parent, const OpenSaveDialog& options);

}  // namespace av::ui
