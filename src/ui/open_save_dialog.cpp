/*
 * Runs a modal QFileDialog configured from an OpenSaveDialog. It is seeded with the folder and
 * filter index stored under keys built from kOpenSaveFileKeyPrefix, and on success it writes both
 * back before returning the first selected file.
 */
#include "ui/open_save_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <string>

#include "common/settings.h"
#include "ui/text_convert.h"

namespace av::ui {

QString AskFileName(QWidget* parent, const OpenSaveDialog& options) {
  const std::string prefix(kOpenSaveFileKeyPrefix);
  const std::string folder_key = prefix + std::string(options.folder_key);
  // For example, a dialog key "X" gives the key "OSOpenSaveFile.X.FI".
  const std::string filter_key = prefix + std::string(options.dialog_key) + ".FI";

  QFileDialog dialog(parent);
  const bool save = options.mode == OpenSaveDialog::Mode::kSave;
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(options.mode == OpenSaveDialog::Mode::kOpenExisting ? QFileDialog::ExistingFile
                                                                         : QFileDialog::AnyFile);
  dialog.setNameFilters(options.filters);
  dialog.setDefaultSuffix(options.default_suffix);
  const QString folder =
      options.folder.isEmpty() ? FromAnsi(ReadModeString(folder_key, "")) : options.folder;
  if (!folder.isEmpty()) dialog.setDirectory(folder);
  if (save && !options.proposed_name.isEmpty()) dialog.selectFile(options.proposed_name);
  const int filter_index = ReadModeInteger(filter_key, 1);
  // The stored index is 1-based. An out-of-range value, including the default 1 when filters is
  // empty, leaves the toolkit's default filter selected.
  if (filter_index >= 1 && filter_index <= options.filters.size()) {
    dialog.selectNameFilter(options.filters[filter_index - 1]);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const QString file = dialog.selectedFiles().front();
  WriteModeString(folder_key, ToAnsi(QFileInfo(file).absolutePath()));
  // indexOf gives -1 when the selected filter is not in the list. That stores 0, which the range
  // check above ignores next time.
  WriteModeInteger(filter_key,
                   static_cast<int>(options.filters.indexOf(dialog.selectedNameFilter())) + 1);
  return file;
}

}  // namespace av::ui
