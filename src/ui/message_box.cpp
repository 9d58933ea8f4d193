/*
 * Shows modal information and yes/no boxes whose text is a MiniHtmlLabel, unless a
 * MessageBoxCapture is alive. A capture registers itself in g_capture and remembers the one before
 * it, so nested captures form a stack that must be destroyed in reverse order of creation.
 * ShowMessage and AskYesNo check g_capture first; with a capture they only record the text and,
 * for questions, return the capture's answer.
 */
#include "ui/message_box.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/main_window_texts.h"
#include "ui/markup/mini_html_label.h"
#include "ui/text_convert.h"

namespace av::ui {
namespace {

MessageBoxCapture* g_capture = nullptr;

bool RunBox(QWidget* parent, const QString& html, bool question) {
  QDialog dialog(parent);
  dialog.setWindowTitle(FromAnsi(kApplicationTitle));
  // Every widget and layout is parented to the stack dialog and is destroyed with it when RunBox
  // returns.
  auto* layout = new QVBoxLayout(&dialog);
  auto* row = new QHBoxLayout();
  auto* icon = new QLabel(&dialog);
  const QStyle::StandardPixmap kind =
      question ? QStyle::SP_MessageBoxQuestion : QStyle::SP_MessageBoxInformation;
  icon->setPixmap(dialog.style()->standardIcon(kind).pixmap(32));
  icon->setAlignment(Qt::AlignTop);
  row->addWidget(icon);
  auto* text = new MiniHtmlLabel(html, &dialog);
  // Keeps short texts at their natural width and lets longer ones wrap at 480 pixels.
  text->setMinimumWidth(std::min(480, text->sizeHint().width()));
  row->addWidget(text, 1);
  layout->addLayout(row);
  auto* buttons = new QDialogButtonBox(&dialog);
  if (question) {
    buttons->addButton(QStringLiteral("Ja"), QDialogButtonBox::YesRole);
    QPushButton* no = buttons->addButton(QStringLiteral("Nein"), QDialogButtonBox::NoRole);
    // "Nein" is the default, so pressing Enter answers no.
    no->setDefault(true);
  } else {
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  }
  bool yes = false;
  // Yes and OK both report true; closing the box any other way leaves yes false.
  QObject::connect(buttons, &QDialogButtonBox::clicked, &dialog, [&](QAbstractButton* button) {
    yes = buttons->buttonRole(button) == QDialogButtonBox::YesRole ||
          buttons->buttonRole(button) == QDialogButtonBox::AcceptRole;
    dialog.accept();
  });
  layout->addWidget(buttons);
  dialog.exec();
  return yes;
}

}  // namespace

MessageBoxCapture::MessageBoxCapture(bool answer) : answer_(answer), previous_(g_capture) {
  g_capture = this;
}

MessageBoxCapture::~MessageBoxCapture() {
  g_capture = previous_;
}

void ShowMessage(QWidget* parent, const QString& html) {
  if (g_capture) {
    g_capture->texts_.append(html);
    return;
  }
  RunBox(parent, html, false);
}

bool AskYesNo(QWidget* parent, const QString& html) {
  if (g_capture) {
    g_capture->texts_.append(html);
    return g_capture->answer_;
  }
  return RunBox(parent, html, true);
}

}  // namespace av::ui
