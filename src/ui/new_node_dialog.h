// TDDVSTHandlerNewNodeDlg: the category tree's small name dialog, for a new
// folder (with the position of the folder relative to the selected node) and
// for renaming. OK is enabled only while the trimmed text is not empty;
// Enter takes OK, Escape cancels, F2 opens the position menu, which is also
// the text field's context menu; choosing a position closes with OK.
//
// GUI thread only.
#pragma once

#include <QDialog>

#include "tree/tree_actions.h"

class QLineEdit;
class QMenu;
class QPushButton;

namespace av::ui {

class TDDVSTHandlerNewNodeDlg : public QDialog {
  Q_OBJECT
 public:
  // selected: the tree's selected node (may be null); with_position: a new
  // folder (else a rename, whose OK button reads "Fertig!").
  TDDVSTHandlerNewNodeDlg(QWidget* parent, const QString& text, const TreeNode* selected,
                          bool with_position);

  QString Name() const;
  NewNodePosition Position() const { return position_; }
  void SetPosition(NewNodePosition position);
  QLineEdit* Edit() const { return edit_; }
  QPushButton* OkButton() const { return ok_; }
  QMenu* PositionMenu() const { return menu_; }

  // Runs the dialog; true only when it closed with OK and the trimmed text
  // is not empty.
  bool Ask(QString& name, NewNodePosition& position);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Update();

  QLineEdit* edit_;
  QPushButton* ok_;
  QPushButton* position_button_ = nullptr;
  QMenu* menu_ = nullptr;
  std::u16string caption_;
  bool has_node_;
  bool with_position_;
  NewNodePosition position_ = NewNodePosition::kAfter;
};

}  // namespace av::ui
