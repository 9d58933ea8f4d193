/*
 * Shows a one-line clickable strip at the bottom edge of a panel, raising the panel's fixed height
 * to make room and lowering it again on hide. The panel holds a pointer to its strip in a dynamic
 * property, which the constructor, HideInfoBar and the destructor set or clear and Find reads.
 * Growth runs on a worker thread that passes each height to the GUI thread through the dispatcher.
 * Shrinking runs on the GUI thread and pumps events between steps.
 */
#include "ui/info_bar.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QThread>
#include <QToolButton>
#include <map>

#include "ui/main_window_texts.h"
#include "ui/markup/mini_html_label.h"
#include "ui/qt_dispatcher.h"
#include "ui/text_convert.h"

namespace av::ui {
namespace {

constexpr int kSteps = 5;
constexpr char kStripProperty[] = "avInfoBar";

// 21 pixels at 96 dpi, scaled by the panel's vertical dpi with integer division: 144 dpi gives 21
// * 144 / 96 = 31.
int ScaledStripHeight(const QWidget* panel) {
  return 21 * panel->logicalDpiY() / 96;
}

// Processes events for about the given time between shrink steps; the 1 ms sleep keeps the loop
// from spinning.
void PumpFor(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, milliseconds);
    QThread::msleep(1);
  }
}

}  // namespace

TInfoBar* TInfoBar::Find(QWidget* panel) {
  return panel ? panel->property(kStripProperty).value<TInfoBar*>() : nullptr;
}

TInfoBar::TInfoBar(QWidget* panel)
    : QWidget(panel),
      panel_(panel),
      panel_height_(panel->height()),
      strip_height_(ScaledStripHeight(panel)),
      dispatcher_(new QtDispatcher(this)) {
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
  pal.setColor(QPalette::WindowText, pal.color(QPalette::ToolTipText));
  setPalette(pal);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 0, 2, 0);
  label_ = new MiniHtmlLabel(this);
  layout->addWidget(label_, 1);
  button_ = new QToolButton(this);
  button_->setText(QStringLiteral("\u00D7"));
  button_->setAutoRaise(true);
  button_->setToolTip(FromAnsi(kStopSearchHint));
  layout->addWidget(button_);
  connect(label_, &MiniHtmlLabel::clicked, this, &TInfoBar::Take);
  connect(button_, &QToolButton::clicked, this, &TInfoBar::Take);
  panel_->installEventFilter(this);
  panel_->setProperty(kStripProperty, QVariant::fromValue(this));
  Place();
}

TInfoBar::~TInfoBar() {
  cancel_ = true;
  FinishAnimation();
  if (panel_) {
    panel_->removeEventFilter(this);
    panel_->setProperty(kStripProperty, QVariant());
  }
}

void TInfoBar::Place() {
  // The visible height is how far the panel has grown, capped at the strip height. With
  // panel_height_ 37, strip 21 and the panel at 48, that is 11, so the top sits at 48 - 11 - 1 =
  // 36. The widget keeps its full height, and the part below the panel is clipped.
  const int height = std::min(strip_height_, std::max(0, panel_->height() - panel_height_));
  setGeometry(2, panel_->height() - height - 1, std::max(0, panel_->width() - 4), strip_height_);
}

bool TInfoBar::eventFilter(QObject* watched, QEvent* event) {
  // The panel's own resize handling runs first; the strip follows it.
  if (watched == panel_ && event->type() == QEvent::Resize) Place();
  return QWidget::eventFilter(watched, event);
}

QString TInfoBar::text() const {
  return label_->text();
}

// The worker waits for the GUI thread to apply each step, so events must be processed until it
// clears animating_; joining at once would block both threads.
void TInfoBar::FinishAnimation() {
  while (animating_) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  if (animation_.joinable()) animation_.join();
}

void TInfoBar::SlideIn() {
  FinishAnimation();
  cancel_ = false;
  animating_ = true;
  const int from = panel_height_;
  // Grows by the strip height plus 3 in five steps: from 37 with a strip of 21 the heights are 41,
  // 46, 51, 56 and 61.
  const int to = panel_height_ + strip_height_ + 3;
  animation_ = std::thread([this, from, to] {
    for (int step = 1; step <= kSteps && !cancel_; ++step) {
      const int height = from + (to - from) * step / kSteps;
      dispatcher_->RunOnMainThreadAndWait([this, height] {
        panel_->setFixedHeight(height);
        Place();
      });
    }
    animating_ = false;
  });
}

void TInfoBar::ShowInfoBar(QWidget* panel, const QString& html, CloseHandler handler) {
  TInfoBar* strip = Find(panel);
  const bool fresh = strip == nullptr;
  // An existing strip is only relabelled and given the new handler; it does not slide in again.
  if (fresh) strip = new TInfoBar(panel);
  strip->handler_ = std::move(handler);
  strip->taken_ = false;
  strip->label_->setText(QStringLiteral("<A href=\"xx\"></U>") + html + QStringLiteral("</A>"));
  strip->show();
  strip->raise();
  if (fresh) strip->SlideIn();
}

void TInfoBar::HideInfoBar(QWidget* panel) {
  TInfoBar* strip = Find(panel);
  if (!strip) return;
  strip->cancel_ = true;
  strip->FinishAnimation();
  const int from = panel->height();
  const int to = strip->panel_height_;
  // Four intermediate heights, then the exact target: from 61 to 37 they are 57, 52, 47, 42, then
  // 37. A panel that never grew goes straight to its old height.
  for (int step = 1; step < kSteps && from > to; ++step) {
    panel->setFixedHeight(from - (from - to) * step / kSteps);
    strip->Place();
    PumpFor(5);
  }
  panel->setFixedHeight(to);
  panel->removeEventFilter(strip);
  panel->setProperty(kStripProperty, QVariant());
  strip->hide();
  strip->deleteLater();
}

void TInfoBar::Take() {
  // Clicks on the label, the button or the strip itself reach the handler at most once until
  // ShowInfoBar resets the latch.
  if (taken_) return;
  taken_ = true;
  // Posted, so the click that got here is finished before the strip goes.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (handler_) handler_(true);
      },
      Qt::QueuedConnection);
}

void TInfoBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) Take();
  QWidget::mouseReleaseEvent(event);
}

}  // namespace av::ui
