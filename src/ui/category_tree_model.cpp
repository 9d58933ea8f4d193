/*
 * Exposes the VirtualTree to Qt without copying it. Each index carries its TreeNode pointer as the
 * internal pointer, the invalid index stands for the root, and a node's row is its Index among its
 * parent's children. The model keeps no state of its own, so Reset only tells attached views to
 * query everything again.
 */
#include "ui/category_tree_model.h"

#include "tree/virtual_tree.h"

namespace av::ui {

CategoryTreeModel::CategoryTreeModel(VirtualTree& tree, QObject* parent)
    : QAbstractItemModel(parent), tree_(tree) {}

void CategoryTreeModel::Reset() {
  beginResetModel();
  endResetModel();
}

TreeNode* CategoryTreeModel::NodeAt(const QModelIndex& index) const {
  return index.isValid() ? static_cast<TreeNode*>(index.internalPointer()) : nullptr;
}

const TreeNode* CategoryTreeModel::ParentNode(const QModelIndex& index) const {
  // The invalid index means the root, so top-level rows are the root's children.
  return index.isValid() ? NodeAt(index) : &tree_.Root();
}

QModelIndex CategoryTreeModel::IndexOf(const TreeNode* node) const {
  // The root and any parentless node map to the invalid index, which parent() must answer for
  // top-level nodes.
  if (!node || node == &tree_.Root() || !node->Parent()) return {};
  return createIndex(static_cast<int>(node->Index()), 0, const_cast<TreeNode*>(node));
}

QModelIndex CategoryTreeModel::index(int row, int column, const QModelIndex& parent) const {
  const TreeNode* p = ParentNode(parent);
  // Any column but 0, and rows outside 0 to ChildCount-1, give an invalid index; with 3 children,
  // row 3 is rejected.
  if (column != 0 || row < 0 || static_cast<std::size_t>(row) >= p->ChildCount()) return {};
  return createIndex(row, 0, p->Child(static_cast<std::size_t>(row)));
}

QModelIndex CategoryTreeModel::parent(const QModelIndex& child) const {
  const TreeNode* node = NodeAt(child);
  if (!node) return {};
  return IndexOf(node->Parent());
}

int CategoryTreeModel::rowCount(const QModelIndex& parent) const {
  // Only column 0 has children, so a cell in another column reports none.
  if (parent.isValid() && parent.column() != 0) return 0;
  return static_cast<int>(ParentNode(parent)->ChildCount());
}

int CategoryTreeModel::columnCount(const QModelIndex&) const {
  return 1;
}

QVariant CategoryTreeModel::data(const QModelIndex& index, int role) const {
  const TreeNode* node = NodeAt(index);
  if (!node) return {};
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
    return QString::fromStdU16String(node->Data.Caption);
  }
  return {};
}

Qt::ItemFlags CategoryTreeModel::flags(const QModelIndex& index) const {
  // Nodes are dragged within the tree; the tree view carries out the drop.
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  // The invalid index accepts drops too, which makes the empty area below the nodes a drop target.
  return QAbstractItemModel::flags(index) | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

Qt::DropActions CategoryTreeModel::supportedDropActions() const {
  return Qt::MoveAction | Qt::CopyAction | Qt::LinkAction;
}

Qt::DropActions CategoryTreeModel::supportedDragActions() const {
  return Qt::MoveAction | Qt::CopyAction | Qt::LinkAction;
}

}  // namespace av::ui
