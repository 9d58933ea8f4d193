/*
 * Builds the name dialog: a prompt, a bold line edit and a default "Fertig!" button on a white
 * window of fixed size. The button and the Return and Enter keys all close it with kDone, while
 * Escape reaches reject, which the header turns into kCancelled.
 */
#include "ui/sources/file_name_edit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace av::ui {

TFileNameEdit::TFileNameEdit(QWidget* parent)
    : QDialog(parent),
      edit_(new QLineEdit(this)),
      ok_(new QPushButton(QStringLiteral("Fertig!"), this)) {
  setWindowTitle(QStringLiteral("Name"));
  setObjectName(QStringLiteral("TFileNameEdit"));
  setFixedSize(281, 117);
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Name eingeben:"), this));
  edit_->setObjectName(QStringLiteral("DFILENAME"));
  QFont bold = edit_->font();
  bold.setBold(true);
  edit_->setFont(bold);
  layout->addWidget(edit_);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  ok_->setDefault(true);
  buttons->addWidget(ok_);
  layout->addLayout(buttons);
  connect(ok_, &QPushButton::clicked, this, [this] { done(kDone); });
}

// Both Return keys end the dialog here, ahead of QDialog's own key handling; every other key,
// Escape included, falls through to the base class.
void TFileNameEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    done(kDone);
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace av::ui
