// A QLabel-like widget whose text is mini-HTML: it paints through
// DrawMiniHtml, wraps at its width, and reports clicks on links. The status
// line, the info bar and the message boxes use it.
//
// GUI thread only.
#pragma once

#include <QWidget>

#include "ui/markup/mini_html_painter.h"

namespace av::ui {

class MiniHtmlLabel : public QWidget {
  Q_OBJECT
 public:
  explicit MiniHtmlLabel(QWidget* parent = nullptr);
  explicit MiniHtmlLabel(const QString& text, QWidget* parent = nullptr);

  QString text() const { return text_; }
  // The visible characters without the markup (for tests and accessibility).
  QString plainText() const;
  MiniHtmlOptions& options() { return options_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 public slots:
  void setText(const QString& text);

 signals:
  // A click on a link; target is its HREF.
  void linkActivated(const QString& target);
  // A click anywhere on the label.
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QRect TextRect() const;
  bool LinkAt(const QPoint& point, QString* target) const;

  QString text_;
  MiniHtmlOptions options_;
};

}  // namespace av::ui
