#include "ui/grid/csv_file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <string>

#include "common/settings.h"
#include "ui/grid/ansi_qstring.h"
#include "ui/text_convert.h"

namespace av::ui {

QString AskCsvFileName(QWidget* parent) {
  const std::string folder_key = std::string(kOpenSaveFileKeyPrefix) + std::string(kCsvDialogKey);
  const std::string filter_key = folder_key + ".FI";
  const QStringList filters{QStringLiteral("CSV (*.CSV)")};

  QFileDialog dialog(parent);
  // Open-style, but a new name may be typed: the file is about to be made.
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(filters);
  dialog.setDefaultSuffix(QStringLiteral("CSV"));
  const QString folder = AnsiToQString(ReadModeString(folder_key, ""));
  if (!folder.isEmpty()) dialog.setDirectory(folder);
  const int filter_index = ReadModeInteger(filter_key, 1);
  if (filter_index >= 1 && filter_index <= filters.size()) {
    dialog.selectNameFilter(filters[filter_index - 1]);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const QString file = dialog.selectedFiles().front();
  WriteModeString(folder_key, ToAnsi(QFileInfo(file).absolutePath()));
  WriteModeInteger(filter_key, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1);
  return file;
}

}  // namespace av::ui
