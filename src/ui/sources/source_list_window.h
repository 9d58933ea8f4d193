// TDeliveryEdit, the source list window: the user picks the source to show,
// creates sources, imports a file into one (file dialog, dropped files,
// pasted "CSV" data, or again from its last file), shows a source's file,
// removes a source and puts a link to it on the desktop. An import converts
// DATANORM files and workbooks first, lets the user assign the fields
// (TVisualDeliverySetup) and runs as a job of the request's runner; the
// window closes itself when it has succeeded. Texts and small rules live in
// sources/source_list_rules.h.
//
// GUI thread only.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "sources/source_list_rules.h"

class QFrame;
class QListWidget;
class QMenu;
class QPushButton;

namespace av {
class TCSVRequest;
}

namespace av::ui {

class MiniHtmlLabel;

// Shows the source list window modally over parent. Answers 1 when the user pressed "Fertig!",
// 6 when an import just finished, 2 when cancelled; name receives the selected source.
int ShowSourceList(QWidget* parent, TCSVRequest& request, std::string& name);

class TDeliveryEdit : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kDone = 1;
  static constexpr int kCancelled = 2;
  static constexpr int kImported = 6;

  TDeliveryEdit(QWidget* parent, TCSVRequest& request);
  ~TDeliveryEdit() override;

  // The selected source's name (empty when none).
  const std::string& SelectedName() const { return selected_name_; }
  // An import order is on its way or running.
  bool Busy() const { return busy_; }

  // --- the window's commands ---
  // "Neue Quelle": asks for the name, then AddNamedSource.
  void NewSource();
  // A typed name made safe and unique, listed, selected and added to the
  // request; answers the name added (empty: none).
  std::string AddNamedSource(const QString& typed);
  // "Datei öffnen oder Drag && Drop".
  void ChooseFile();
  // Files to import (dialog, drop, paste), the first one counts: ignored
  // while busy or without a selected source; otherwise an import order for
  // the selected source is posted to the window.
  void DeliverFiles(const QStringList& files);
  // Ctrl+V: "CSV" clipboard data, after a question, into the selected
  // source.
  void PasteCsv();
  void Resync();
  void ShowSourceFile();
  void RemoveSelected();
  void CreateLink();
  // "Fertig!" (also a double click).
  void Finish();
  // Fills the context menu for the selected source.
  void PrepareMenu();

  QListWidget* List() const { return list_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* FileButton() const { return file_button_; }
  MiniHtmlLabel* Header() const { return header_; }
  QFrame* ProgressPanel() const { return progress_panel_; }
  MiniHtmlLabel* ProgressLabel() const { return progress_label_; }
  QMenu* ContextMenu() const { return menu_; }

  // Replaces the file dialog (tests); an empty answer chooses nothing.
  void SetFileChooser(std::function<QString()> chooser) { file_chooser_ = std::move(chooser); }

  void reject() override;
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  struct ImportOrder {
    std::string name;
    std::string file;
  };

  void FillList();
  void SelectionChanged();
  TLBText SelectedItem() const;
  void AnchorClicked(const QString& anchor);
  void PostImportOrder(ImportOrder order);
  void RunImportOrder(const ImportOrder& order);
  void ImportDone(bool success, const std::string& error_text);
  void EndWait();
  QString AskFileName();

  TCSVRequest& request_;
  MiniHtmlLabel* header_;
  QListWidget* list_;
  QPushButton* file_button_;
  QPushButton* ok_;
  QFrame* progress_panel_;
  MiniHtmlLabel* progress_label_;
  QMenu* menu_;
  std::function<QString()> file_chooser_;
  std::string selected_name_;
  bool busy_ = false;
  // The import job runs: the window is dimmed and cannot be closed.
  bool import_running_ = false;
  bool waiting_ = false;  // the wait cursor is shown
  bool shown_ = false;
};

}  // namespace av::ui
