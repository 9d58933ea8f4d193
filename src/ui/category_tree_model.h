// A Qt item model over the category tree's nodes (tree/virtual_tree.h): one
// column, the node captions. The tree itself stays the core's; whoever
// changes its structure calls Reset afterwards.
//
// GUI thread only.
#pragma once

#include <QAbstractItemModel>

namespace av {
class TreeNode;
class VirtualTree;
}  // namespace av

namespace av::ui {

class CategoryTreeModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  explicit CategoryTreeModel(VirtualTree& tree, QObject* parent = nullptr);

  // The tree was rebuilt or changed.
  void Reset();
  TreeNode* NodeAt(const QModelIndex& index) const;
  QModelIndex IndexOf(const TreeNode* node) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  Qt::DropActions supportedDropActions() const override;
  Qt::DropActions supportedDragActions() const override;

 private:
  const TreeNode* ParentNode(const QModelIndex& index) const;

  VirtualTree& tree_;
};

}  // namespace av::ui
