// TInfoBar: a strip that slides in at the bottom edge of a panel (the main
// window shows "Sie suchen nach: ..." under its top bar while a search
// result is on screen). One strip per panel. A click on the strip, its text
// or its button is taken once and calls the close handler with reload =
// true, after the event that caused it has been handled.
//
// The panel grows in 5 steps that a worker thread hands to the GUI thread
// one by one, waiting for each to be applied; it shrinks in at most 5 steps
// 5 ms apart. GUI thread only (except the animation worker, which touches
// nothing but its dispatcher).
#pragma once

#include <QWidget>
#include <atomic>
#include <functional>
#include <thread>

class QToolButton;

namespace av::ui {

class MiniHtmlLabel;
class QtDispatcher;

class TInfoBar : public QWidget {
  Q_OBJECT
 public:
  using CloseHandler = std::function<void(bool reload)>;

  // Shows (or re-labels) the panel's strip with the text, wrapped in the
  // strip's link markup.
  static void ShowInfoBar(QWidget* panel, const QString& html, CloseHandler handler);
  static void HideInfoBar(QWidget* panel);
  // The panel's strip, or null.
  static TInfoBar* Find(QWidget* panel);

  ~TInfoBar() override;

  QString text() const;
  // The panel's height before the strip came.
  int PanelHeight() const { return panel_height_; }
  // What a click on the strip does.
  void Take();
  // Waits for the slide-in to end (pumping events).
  void FinishAnimation();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TInfoBar(QWidget* panel);
  void Place();
  void SlideIn();

  QWidget* panel_;
  int panel_height_;
  int strip_height_;
  MiniHtmlLabel* label_;
  QToolButton* button_;
  CloseHandler handler_;
  bool taken_ = false;
  QtDispatcher* dispatcher_;
  std::thread animation_;
  std::atomic<bool> animating_{false};
  std::atomic<bool> cancel_{false};
};

}  // namespace av::ui
