// TVisualDeliverySetup, the field assignment window: the columns of the file
// to import are dragged onto the roles of the setup (category, search,
// emphasis, the host's fields), reordered inside a role or dragged back to
// be removed. However it closes, its contents become the source's
// "setup.txt". The rules live in sources/field_assignment.h; this is the
// window around them.
//
// GUI thread only.
#pragma once

#include <QDialog>
#include <QListWidget>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "sources/csv_setup.h"
#include "sources/field_assignment.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace av::ui {

// The MIME type of a drag between the window's lists: the source list's
// identity ("LB" or the role number), a line break, the entry's index.
inline constexpr std::string_view kFieldDragMime = "application/x-artikelview-field-entry";

// One list of the window. Starts a drag of its pressed entry past the drag
// threshold and reports drops of such drags; Delete reports the selected
// entry.
class AssignmentList : public QListWidget {
  Q_OBJECT
 public:
  AssignmentList(const QString& id, QWidget* parent);
  const QString& Id() const { return id_; }

 signals:
  void EntryDropped(const QString& source, int index, const QString& target, int target_row);
  void DeletePressed(int row);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QString id_;
  QPoint press_point_;
  int press_row_ = -1;
};

class TVisualDeliverySetup : public QDialog {
  Q_OBJECT
 public:
  TVisualDeliverySetup(QWidget* parent, const std::vector<std::string>& columns,
                       const TCSVSetup& setup);

  // The window's contents as they stand (factor text and check box
  // included).
  FieldAssignment Assignment() const;
  // What a drop does; the lists show the result.
  bool Drop(std::string_view source, int index, std::string_view target, int target_row);

  AssignmentList* ColumnList() const { return column_list_; }
  AssignmentList* RoleList(int role) const { return role_lists_[static_cast<std::size_t>(role)]; }
  QLineEdit* FactorEdit() const { return factor_edit_; }
  QCheckBox* WordBox() const { return word_box_; }
  QPushButton* NextButton() const { return next_button_; }

 private:
  AssignmentList* ListOf(std::string_view id) const;
  void ShowLists();

  FieldAssignment assignment_;
  AssignmentList* column_list_;
  std::array<AssignmentList*, kRoleCount> role_lists_{};
  QLineEdit* factor_edit_;
  QCheckBox* word_box_;
  QPushButton* next_button_;
};

// Lets the user assign the columns of csv_file for the source in
// source_folder (with trailing "/"), starting from its setup, and writes the
// result to its "setup.txt" with OrgFileName = chosen_file. Modal. Throws
// when the setup cannot be written.
void ShowFieldAssignment(QWidget* parent, const std::string& source_folder,
                         const std::string& csv_file, const std::string& chosen_file);

}  // namespace av::ui
