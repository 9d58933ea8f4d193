// The toolkit's message boxes: an information box and a yes/no question,
// both modal, captioned with the application title, their text drawn as
// mini-HTML. Tests install a MessageBoxCapture to take the texts instead of
// opening a box.
//
// GUI thread only.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace av::ui {

void ShowMessage(QWidget* parent, const QString& html);
// True for "Ja".
bool AskYesNo(QWidget* parent, const QString& html);

// While one lives, boxes are not shown: their texts are collected and
// questions get `answer`.
class MessageBoxCapture {
 public:
  explicit MessageBoxCapture(bool answer = true);
  ~MessageBoxCapture();
  MessageBoxCapture(const MessageBoxCapture&) = delete;
  MessageBoxCapture& operator=(const MessageBoxCapture&) = delete;

  const QStringList& texts() const { return texts_; }

 private:
  friend void ShowMessage(QWidget*, const QString&);
  friend bool AskYesNo(QWidget*, const QString&);
  bool answer_;
  QStringList texts_;
  MessageBoxCapture* previous_;
};

}  // namespace av::ui
