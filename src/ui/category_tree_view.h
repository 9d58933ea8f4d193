// The category tree's view: a QTreeView over the tree handler's nodes
// (tree/tree_handler.h) with its context menu, keys, mouse wheel and
// type-ahead. Every action is the handler's model operation; the view only
// maps clicks and keys onto them and shows the result. A click or Enter
// opens the node (the handler's OnOpenNode).
//
// GUI thread only.
#pragma once

#include <QElapsedTimer>
#include <QTreeView>
#include <functional>
#include <vector>

#include "tree/tree_actions.h"

namespace av {
class TDDVSTHandler;
class TreeNode;
}  // namespace av

namespace av::ui {

class CategoryTreeModel;

class CategoryTreeView : public QTreeView {
  Q_OBJECT
 public:
  CategoryTreeView(TDDVSTHandler& handler, QWidget* parent = nullptr);

  // Appends a command to the context menu; "-" is a separator. The caption
  // may carry markup (it is shown without it).
  void AddMenuCommand(const QString& caption, std::function<void()> handler);
  // The handler's tree changed: show it again, with its expanded nodes and
  // its selection.
  void Reload();
  // Shows the handler's selected node as the current one.
  void SyncSelection();
  CategoryTreeModel* TreeModel() const { return model_; }

  // The actions, as the menu and the keys run them (each asks the handler
  // whether it is allowed first).
  void Copy();
  void Cut();
  void Paste();
  void DeleteSelected();
  void NewFolder();
  void RenameSelected();

  // Drops the tree's selected nodes (dragged within this tree) above, on or
  // below index; an invalid index is the empty area below the last node.
  // Ctrl copies, Alt links (as a copy), anything else moves.
  bool DropSelected(const QModelIndex& index, DropMode mode, Qt::KeyboardModifiers keys);

  // Type-ahead: the keys typed in quick succession (the desktop's keyboard
  // input interval) make up the text; selects the first node whose caption
  // begins with it.
  void keyboardSearch(const QString& search) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void OpenSelected();
  void Run(TreeAction action);
  // Applies a change's result: reload when the tree changed.
  void Changed(bool changed);

  TDDVSTHandler& handler_;
  CategoryTreeModel* model_;
  struct Command {
    QString caption;
    std::function<void()> handler;
  };
  std::vector<Command> commands_;
  bool syncing_ = false;
  QString typed_;
  QElapsedTimer typed_timer_;
};

}  // namespace av::ui
