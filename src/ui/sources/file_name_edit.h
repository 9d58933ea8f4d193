// TFileNameEdit: the small dialog that asks for the name of a new source.
// "Fertig!" and Enter close it with 1, Escape with 2.
//
// GUI thread only.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace av::ui {

class TFileNameEdit : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kDone = 1;
  static constexpr int kCancelled = 2;

  explicit TFileNameEdit(QWidget* parent);

  QLineEdit* Edit() const { return edit_; }
  QPushButton* OkButton() const { return ok_; }

  void reject() override { done(kCancelled); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QLineEdit* edit_;
  QPushButton* ok_;
};

}  // namespace av::ui
