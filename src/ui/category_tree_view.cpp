/*
 * Shows the tree handler's nodes through a CategoryTreeModel and turns mouse, keys, wheel,
 * drag-and-drop and the context menu into handler calls. After each call that reports a change,
 * Changed reloads the model and reapplies the nodes' expanded flags and the handler's selection.
 * The syncing_ flag marks the view's own expand and current-index changes during Reload and
 * SyncSelection, so the currentChanged handler does not send them back to the handler as a new
 * selection. Clipboard content moves between the handler's format list and QMimeData, each format
 * under its own MIME type, with the Unicode text also as plain text.
 */
#include "ui/category_tree_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QWheelEvent>

#include "common/code_page.h"
#include "common/mini_html.h"
#include "tree/tree_clipboard.h"
#include "tree/tree_handler.h"
#include "ui/category_tree_model.h"
#include "ui/clipboard_mime.h"
#include "ui/markup/mini_html_menu.h"
#include "ui/new_node_dialog.h"
#include "ui/text_convert.h"

namespace av::ui {
namespace {

// The captions also travel as plain text for other programs.
QString MimeTypeOf(const std::string& format) {
  return RegisteredFormatMime(format);
}

QMimeData* ToMimeData(const ClipboardContent& content) {
  // The caller owns the result until it is handed to the clipboard in Copy or Cut.
  auto* mime = new QMimeData();
  for (const ClipboardItem& item : content) {
    mime->setData(MimeTypeOf(item.format),
                  QByteArray(item.bytes.data(), static_cast<qsizetype>(item.bytes.size())));
    // The Unicode format's bytes are read as UTF-16 code units of two bytes each, so the byte
    // count is halved and an odd last byte is dropped.
    if (item.format == kUnicodeTextClipboardFormat) {
      mime->setText(QString::fromUtf16(reinterpret_cast<const char16_t*>(item.bytes.data()),
                                       static_cast<qsizetype>(item.bytes.size() / 2)));
    }
  }
  return mime;
}

ClipboardContent FromMimeData(const QMimeData* mime) {
  ClipboardContent content;
  if (!mime) return content;
  // The MIME type of the empty format ends in two quotes; dropping the last character leaves
  // everything up to and including the opening quote.
  const QString prefix = MimeTypeOf("");
  const QString stem = prefix.left(prefix.size() - 1);  // up to the opening quote
  for (const QString& type : mime->formats()) {
    if (type.startsWith(stem) && type.endsWith(QLatin1Char('"'))) {
      // The name lies between the stem and the closing quote: the type for CSV gives back CSV.
      const QString format = type.mid(stem.size(), type.size() - stem.size() - 1);
      const QByteArray bytes = mime->data(type);
      content.push_back({format.toStdString(), std::string(bytes.constData(), bytes.size())});
    }
  }
  // Plain text from other programs that lacks the Unicode format is added as it, in UTF-16 bytes,
  // twice the character count.
  if (!FindClipboardFormat(content, kUnicodeTextClipboardFormat) && mime->hasText()) {
    const QString text = mime->text();
    content.push_back({std::string(kUnicodeTextClipboardFormat),
                       std::string(reinterpret_cast<const char*>(text.utf16()),
                                   static_cast<std::size_t>(text.size()) * 2)});
  }
  return content;
}

std::u16string ToU16(const QString& text) {
  return text.toStdU16String();
}

}  // namespace

CategoryTreeView::CategoryTreeView(TDDVSTHandler& handler, QWidget* parent)
    : QTreeView(parent), handler_(handler), model_(new CategoryTreeModel(handler.Tree(), this)) {
  setModel(model_);
  setHeaderHidden(true);
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Drags start and end in this tree only; the handler moves the nodes.
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  // Not the toolkit's internal move: Ctrl copies and Alt links, also into
  // the dragged node itself.
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::MoveAction);
  // The expand state is mirrored into the nodes so that Reload can restore it after a reset.
  connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
    if (TreeNode* node = model_->NodeAt(index)) node->SetExpanded(true);
  });
  connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
    if (TreeNode* node = model_->NodeAt(index)) node->SetExpanded(false);
  });
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            // Current-index changes made by Reload or SyncSelection already come from the handler
            // and are not sent back.
            if (syncing_) return;
            if (TreeNode* node = model_->NodeAt(current)) {
              if (handler_.SelectedNode() != node) handler_.SelectNode(node);
              // Selecting a node that has children also unfolds it.
              if (node->HasChildren()) expand(current);
            }
          });
}

void CategoryTreeView::AddMenuCommand(const QString& caption, std::function<void()> handler) {
  commands_.push_back({caption, std::move(handler)});
}

void CategoryTreeView::Reload() {
  // A model reset collapses the view and drops its current index; the walk then re-expands each
  // node still marked as expanded.
  syncing_ = true;
  model_->Reset();
  handler_.Tree().ForEach([this](TreeNode& node) {
    if (node.HasChildren() && node.Expanded()) setExpanded(model_->IndexOf(&node), true);
    return true;
  });
  syncing_ = false;
  // This runs after syncing_ is cleared, because it sets and clears the flag itself.
  SyncSelection();
}

void CategoryTreeView::SyncSelection() {
  const QModelIndex index = model_->IndexOf(handler_.SelectedNode());
  syncing_ = true;
  if (index.isValid()) {
    // Every ancestor is expanded first, so the node is visible before it becomes current and is
    // scrolled to.
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent()) expand(p);
    if (model_->NodeAt(index)->HasChildren()) expand(index);
    setCurrentIndex(index);
    scrollTo(index);
  } else {
    // No selected node, or the root, maps to the invalid index: nothing is shown as selected.
    clearSelection();
  }
  syncing_ = false;
}

void CategoryTreeView::OpenSelected() {
  if (TreeNode* node = handler_.SelectedNode()) handler_.OpenNode(node);
}

void CategoryTreeView::mouseReleaseEvent(QMouseEvent* event) {
  QTreeView::mouseReleaseEvent(event);
  // Any click on the tree shows the selected category (again).
  if (event->button() == Qt::LeftButton) OpenSelected();
}

void CategoryTreeView::Changed(bool changed) {
  // An unchanged result leaves the view's expand and scroll state alone.
  if (changed) Reload();
}

void CategoryTreeView::Copy() {
  if (!handler_.ActionAllowed(TreeAction::kCopy)) return;
  // An empty answer leaves the clipboard as it was.
  if (auto content = handler_.CopySelected()) {
    QApplication::clipboard()->setMimeData(ToMimeData(*content));
  }
}

void CategoryTreeView::Cut() {
  if (!handler_.ActionAllowed(TreeAction::kCut)) return;
  if (auto content = handler_.CutSelected()) {
    QApplication::clipboard()->setMimeData(ToMimeData(*content));
  }
}

void CategoryTreeView::Paste() {
  if (!handler_.ActionAllowed(TreeAction::kPaste)) return;
  // Whatever the clipboard holds is converted, including other programs' plain text; the handler's
  // answer decides whether to reload.
  Changed(handler_.Paste(FromMimeData(QApplication::clipboard()->mimeData())));
}

void CategoryTreeView::DeleteSelected() {
  if (!handler_.ActionAllowed(TreeAction::kDelete)) return;
  // The handler answers a count, and the view reloads only when at least one node was deleted.
  Changed(handler_.DeleteSelected() > 0);
}

void CategoryTreeView::NewFolder() {
  if (!handler_.ActionAllowed(TreeAction::kNew)) return;
  // The dialog starts with an empty name and is given the selected node; true marks a new node.
  // The position starts as kAfter, and the dialog may change it.
  TDDVSTHandlerNewNodeDlg dialog(this, QString(), handler_.SelectedNode(), true);
  QString name;
  NewNodePosition position = NewNodePosition::kAfter;
  if (!dialog.Ask(name, position)) return;
  // The handler answers the new node or null, and only a new node causes a reload.
  Changed(handler_.NewFolder(ToU16(name), position) != nullptr);
}

void CategoryTreeView::RenameSelected() {
  if (!handler_.ActionAllowed(TreeAction::kRename)) return;
  const TreeNode* node = handler_.SelectedNode();
  if (!node) return;
  // The dialog starts with the current caption, and the position it answers is not used for a
  // rename.
  TDDVSTHandlerNewNodeDlg dialog(this, QString::fromStdU16String(node->Data.Caption), node, false);
  QString name;
  NewNodePosition position = NewNodePosition::kAfter;
  if (!dialog.Ask(name, position)) return;
  Changed(handler_.RenameSelected(ToU16(name)));
}

void CategoryTreeView::Run(TreeAction action) {
  switch (action) {
    case TreeAction::kCopy:
      Copy();
      break;
    case TreeAction::kCut:
      Cut();
      break;
    case TreeAction::kPaste:
      Paste();
      break;
    case TreeAction::kDelete:
      DeleteSelected();
      break;
    case TreeAction::kNew:
      NewFolder();
      break;
    case TreeAction::kRename:
      RenameSelected();
      break;
  }
}

void CategoryTreeView::contextMenuEvent(QContextMenuEvent* event) {
  const TreeNode* under_mouse = model_->NodeAt(indexAt(event->pos()));
  const auto items = handler_.PopupMenu(under_mouse);
  if (!items) return;  // no node under the mouse: no menu
  QMenu menu(this);
  // The handler's list holds one entry per TreeAction in enum order, so entry i runs action i;
  // disabled entries are still shown.
  for (int i = 0; i < kTreeActionCount; ++i) {
    const MenuItemState& item = (*items)[static_cast<std::size_t>(i)];
    QAction* action = AddMiniHtmlAction(menu, FromAnsi(item.caption));
    action->setEnabled(item.enabled);
    const auto tree_action = static_cast<TreeAction>(i);
    connect(action, &QAction::triggered, this, [this, tree_action] { Run(tree_action); });
  }
  for (const Command& command : commands_) {
    // A caption of exactly - becomes a separator; the added commands follow the tree actions.
    if (command.caption == QLatin1String("-")) {
      menu.addSeparator();
      continue;
    }
    QString caption = command.caption;
    // Line breaks in a caption become spaces, so each menu entry stays on one line.
    caption.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QAction* action = AddMiniHtmlAction(menu, caption);
    connect(action, &QAction::triggered, this, command.handler);
  }
  // The menu lives on the stack; exec blocks until an entry is chosen or the menu closes, and the
  // chosen entry's handler runs inside that call.
  menu.exec(event->globalPos());
}

void CategoryTreeView::keyPressEvent(QKeyEvent* event) {
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  // A read-only handler disables every editing key, but Enter still opens. F2 and Ctrl+Delete
  // check the permission bits here, while Copy, Cut and Paste ask ActionAllowed themselves.
  // Handled keys are not passed on to QTreeView.
  if (!handler_.ReadOnly()) {
    if (ctrl && event->key() == Qt::Key_C) return Copy();
    if (ctrl && event->key() == Qt::Key_X) return Cut();
    if (ctrl && event->key() == Qt::Key_V) return Paste();
    if (event->key() == Qt::Key_F2 &&
        (handler_.Permissions() & ActionBit(TreeAction::kRename)) != 0) {
      return RenameSelected();
    }
    if (ctrl && event->key() == Qt::Key_Delete &&
        (handler_.Permissions() & ActionBit(TreeAction::kDelete)) != 0) {
      return DeleteSelected();
    }
  }
  // Return and the keypad's Enter both open the selected node, and neither reaches QTreeView.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (TreeNode* node = handler_.SelectedNode()) handler_.OpenNode(node);
    return;
  }
  QTreeView::keyPressEvent(event);
}

void CategoryTreeView::wheelEvent(QWheelEvent* event) {
  // The wheel moves the selection, not the view, and loads nothing.
  const int delta = event->angleDelta().y();
  // Only a vertical delta moves the selection; a wheel that turns horizontally only scrolls as
  // usual.
  if (delta == 0) return QTreeView::wheelEvent(event);
  // The sign picks the direction, with a downward turn (negative y) passed as true. The event is
  // accepted either way, so the view itself never scrolls by wheel.
  if (handler_.SelectNextVisible(delta < 0)) SyncSelection();
  event->accept();
}

bool CategoryTreeView::DropSelected(const QModelIndex& index, DropMode mode,
                                    Qt::KeyboardModifiers keys) {
  // The dragged nodes are taken from the tree's selection, not from the drag's MIME data.
  const std::vector<TreeNode*> dragged = handler_.Tree().SelectedNodes();
  if (dragged.empty()) return false;
  TreeNode* target = model_->NodeAt(index);
  // Only Ctrl and Alt count; Shift and other modifiers are ignored.
  const DropEffect effect = DropEffectForKeys(keys & Qt::ControlModifier, keys & Qt::AltModifier);
  const bool changed = handler_.Drop(dragged, target, mode, effect);
  Changed(changed);
  return changed;
}

void CategoryTreeView::dragEnterEvent(QDragEnterEvent* event) {
  // Drags from other widgets or programs are refused, so only this tree's own nodes can be
  // dropped.
  if (event->source() != this) return event->ignore();
  QTreeView::dragEnterEvent(event);
}

void CategoryTreeView::dragMoveEvent(QDragMoveEvent* event) {
  if (event->source() != this) return event->ignore();
  // The keys decide the effect (and the cursor shows it).
  const Qt::KeyboardModifiers keys = event->modifiers();
  const DropEffect effect = DropEffectForKeys(keys & Qt::ControlModifier, keys & Qt::AltModifier);
  const Qt::DropAction action = effect == DropEffect::kMove   ? Qt::MoveAction
                                : effect == DropEffect::kCopy ? Qt::CopyAction
                                                              : Qt::LinkAction;
  event->setDropAction(action);
  // The base class may change the action while it judges the drop position, so the action chosen
  // by the keys is set again once the event is accepted.
  QTreeView::dragMoveEvent(event);
  if (event->isAccepted()) {
    event->setDropAction(action);
    event->accept();
  }
}

void CategoryTreeView::dropEvent(QDropEvent* event) {
  if (event->source() != this) return event->ignore();
  // dropIndicatorPosition() is where the indicator was last drawn.
  const DropIndicatorPosition where = dropIndicatorPosition();
  // OnViewport, the empty area below the last node, gives the invalid index; OnItem and any other
  // position drop onto the node.
  const QModelIndex index =
      where == OnViewport ? QModelIndex() : indexAt(event->position().toPoint());
  const DropMode mode = where == AboveItem   ? DropMode::kAbove
                        : where == BelowItem ? DropMode::kBelow
                                             : DropMode::kOnNode;
  DropSelected(index, mode, event->modifiers());
  // The handler has done the move; the view's own model must not.
  event->setDropAction(Qt::IgnoreAction);
  event->accept();
  // The base dropEvent is skipped, so the auto-scroll begun while dragging is stopped here.
  stopAutoScroll();
}

void CategoryTreeView::keyboardSearch(const QString& search) {
  // The typed text restarts on the first key, on an empty search, or after a pause longer than the
  // keyboard input interval. With a 400 ms interval, typing a and then b after 200 ms searches for
  // ab; after 600 ms it searches for b alone.
  if (search.isEmpty() || !typed_timer_.isValid() ||
      typed_timer_.elapsed() > QApplication::keyboardInputInterval()) {
    typed_.clear();
  }
  typed_ += search;
  typed_timer_.start();
  // An empty search only resets the typed text and selects nothing.
  if (typed_.isEmpty()) return;
  // The view is updated only when the handler finds a matching node.
  if (handler_.TypeAhead(ToU16(typed_))) SyncSelection();
}

}  // namespace av::ui
