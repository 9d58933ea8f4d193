/*
 * Builds the name dialog: a line edit, an OK button whose caption and enabled state Update
 * recomputes on every text change, and, for a new folder, a menu of four positions reached from a
 * drop-down button and from the edit's context menu. Choosing a menu entry stores the position
 * through SetPosition and accepts at once if NameAccepted passes. Ask runs the modal loop and
 * checks NameAccepted again, so an accept by Enter with an unaccepted name still answers false.
 */
#include "ui/new_node_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "tree/tree_node.h"
#include "ui/markup/mini_html_menu.h"

namespace av::ui {
namespace {

// Converts the tree's UTF-16 captions and menu texts into QStrings for the widgets.
QString FromU16(const std::u16string& text) {
  return QString::fromStdU16String(text);
}

}  // namespace

// The selected node's caption and whether there was a node are stored in members for the menu and
// button texts; with a null node the caption is empty and has_node_ is false.
TDDVSTHandlerNewNodeDlg::TDDVSTHandlerNewNodeDlg(QWidget* parent, const QString& text,
                                                 const TreeNode* selected, bool with_position)
    : QDialog(parent),
      edit_(new QLineEdit(text, this)),
      ok_(new QPushButton(this)),
      caption_(selected ? selected->Data.Caption : std::u16string()),
      has_node_(selected != nullptr),
      with_position_(with_position) {
  setWindowTitle(QStringLiteral("Name"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Name eingeben:"), this));
  layout->addWidget(edit_);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  if (with_position_) {
    menu_ = new QMenu(this);
    // Each index 0 to 3 is cast to NewNodePosition, so the menu lists the positions in the enum's
    // order.
    for (int i = 0; i < 4; ++i) {
      const auto position = static_cast<NewNodePosition>(i);
      QAction* action =
          AddMiniHtmlAction(*menu_, FromU16(PositionMenuText(position, caption_, has_node_)));
      // The position is captured by value, so each action keeps its own. The name is checked here
      // because calling accept directly does not respect the disabled OK button.
      connect(action, &QAction::triggered, this, [this, position] {
        SetPosition(position);
        if (NameAccepted(edit_->text().toStdU16String())) accept();
      });
    }
    position_button_ = new QPushButton(QStringLiteral("\u25BE"), this);
    position_button_->setMenu(menu_);
    buttons->addWidget(position_button_);
    // The custom policy replaces the edit's standard context menu with the position menu, shown at
    // the click point mapped to screen coordinates.
    edit_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(edit_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { menu_->exec(edit_->mapToGlobal(at)); });
  }
  ok_->setDefault(true);
  buttons->addWidget(ok_);
  layout->addLayout(buttons);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(edit_, &QLineEdit::textChanged, this, &TDDVSTHandlerNewNodeDlg::Update);
  // Sets the OK caption and enabled state for the starting text before the dialog is shown.
  Update();
}

QString TDDVSTHandlerNewNodeDlg::Name() const {
  return edit_->text().trimmed();
}

void TDDVSTHandlerNewNodeDlg::SetPosition(NewNodePosition position) {
  position_ = position;
  Update();
}

// Runs on every text change and every SetPosition. In position mode the caption names the chosen
// position relative to caption_; a rename gets a fixed bold caption instead.
void TDDVSTHandlerNewNodeDlg::Update() {
  if (with_position_) {
    ok_->setText(FromU16(PositionButtonText(position_, caption_, has_node_)));
  } else {
    ok_->setText(QStringLiteral("Fertig!"));
    QFont bold = ok_->font();
    bold.setBold(true);
    ok_->setFont(bold);
  }
  ok_->setEnabled(NameAccepted(edit_->text().toStdU16String()));
}

void TDDVSTHandlerNewNodeDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F2 && position_button_) {
    position_button_->showMenu();
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Enter closes with OK even while OK is disabled; an empty name then
    // answers no (Ask).
    accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TDDVSTHandlerNewNodeDlg::Ask(QString& name, NewNodePosition& position) {
  // Enter accepts unconditionally (see keyPressEvent), so NameAccepted is checked again here. The
  // name and position are written only on success and are left untouched otherwise.
  const bool ok = exec() == QDialog::Accepted && NameAccepted(edit_->text().toStdU16String());
  if (ok) {
    name = Name();
    position = position_;
  }
  return ok;
}

}  // namespace av::ui
