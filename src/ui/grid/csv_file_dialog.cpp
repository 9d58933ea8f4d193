#include "ui/grid/csv_file_dialog.h"

#include "ui/open_save_dialog.h"

namespace av::ui {

QString AskCsvFileName(QWidget* parent) {
  OpenSaveDialog options;
  options.dialog_key = kCsvDialogKey;
  options.folder_key = kCsvDialogKey;
  options.filters = QStringList{QStringLiteral("CSV (*.CSV)")};
  options.default_suffix = QStringLiteral("CSV");
  // Open-style, but a new name may be typed: the file is about to be made.
  options.mode = OpenSaveDialog::Mode::kOpenAny;
  return AskFileName(parent, options);
}

}  // namespace av::ui
