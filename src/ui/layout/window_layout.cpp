/*
 * Applies layout_rules.h to Qt widgets. It turns the screens and a widget's geometry into
 * LayoutRect values, reads and writes the mode settings under the window's key, and moves windows
 * onto their target monitor. The target is the process-wide monitor number when it is set and
 * valid. Otherwise it is the monitor of the active window or of the window itself, then that
 * window's screen, then the primary screen. RestoreMainLayout sets that number from the stored
 * monitor only for the time of its RestoreLayout call.
 */
#include "ui/layout/window_layout.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <QWidget>

#include "common/settings.h"
#include "ui/text_convert.h"

namespace av::ui {
namespace {

// State shared across the process by the setters below, RestoreMainLayout and TargetFor; a target
// of -1 means none.
bool g_restore_splitters = true;
int g_target_monitor = -1;
constexpr char kCenteredProperty[] = "avCenteredDesign";

LayoutRect ToLayoutRect(const QRect& r) {
  return {r.x(), r.y(), r.width(), r.height()};
}

LayoutRect WindowRect(const QWidget* window) {
  return {window->x(), window->y(), window->width(), window->height()};
}

LayoutRect PrimaryWorkArea() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a primary screen the default position is computed in an assumed 1024x768 area.
  return screen ? ToLayoutRect(screen->availableGeometry()) : LayoutRect{0, 0, 1024, 768};
}

int TargetFor(const QWidget* window, const std::vector<Monitor>& monitors) {
  const int count = static_cast<int>(monitors.size());
  // A set target outside 0..255 or past the last screen is ignored, not clamped.
  if (g_target_monitor >= 0 && ValidMonitorNumber(g_target_monitor, count)) {
    return g_target_monitor;
  }
  // The active window, or else the window itself (the main window, when it
  // restores its layout before anything is shown).
  const QWidget* reference = QApplication::activeWindow();
  if (!reference) reference = window->window();
  if (reference) {
    const int index = FindMonitorOf(WindowRect(reference), monitors);
    if (index >= 0) return index;
    if (const QScreen* screen = reference->screen()) {
      // When the reference window lies mostly on no monitor, the screen Qt assigns it decides.
      const int by_screen = static_cast<int>(QGuiApplication::screens().indexOf(screen));
      if (by_screen >= 0) return by_screen;
    }
  }
  const int primary =
      static_cast<int>(QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen()));
  // Index 0 when the primary screen is missing from the list.
  return primary < 0 ? 0 : primary;
}

void CollectSplitters(QWidget* window, std::vector<std::pair<std::string, int>>& sizes) {
  for (QSplitter* splitter : window->findChildren<QSplitter*>()) {
    // Restore looks splitters up by object name, so unnamed ones are left out, and so are hidden
    // ones.
    if (!splitter->isVisibleTo(window) || splitter->objectName().isEmpty()) continue;
    sizes.emplace_back(ToAnsi(splitter->objectName()), TSplitterHelper(splitter).Size());
  }
}

}  // namespace

std::vector<Monitor> CurrentMonitors() {
  std::vector<Monitor> monitors;
  for (const QScreen* screen : QGuiApplication::screens()) {
    monitors.push_back(
        {ToLayoutRect(screen->geometry()), ToLayoutRect(screen->availableGeometry())});
  }
  return monitors;
}

void RestoreLayout(QWidget* window, const std::string& window_key, int kind) {
  const auto [default_left, default_top] =
      DefaultPosition(kind, PrimaryWorkArea(), window->width(), window->height());
  // Qt's "no maximum" becomes 0, which ClampToLimits treats as no limit.
  const int max_width = window->maximumWidth() >= QWIDGETSIZE_MAX ? 0 : window->maximumWidth();
  const int max_height = window->maximumHeight() >= QWIDGETSIZE_MAX ? 0 : window->maximumHeight();
  // With no stored width the current width is used, then held to the widget's minimum and maximum.
  const int width = ClampToLimits(ReadModeInteger(LayoutKey(window_key, "Width"), window->width()),
                                  window->minimumWidth(), max_width);
  const int height =
      ClampToLimits(ReadModeInteger(LayoutKey(window_key, "Height"), window->height()),
                    window->minimumHeight(), max_height);
  // With no stored position the placement kind's default on the primary work area is used.
  // FitOnMonitor then moves the window onto the target monitor.
  const int left = ReadModeInteger(LayoutKey(window_key, "Left"), default_left);
  const int top = ReadModeInteger(LayoutKey(window_key, "Top"), default_top);
  window->resize(width, height);
  window->move(left, top);
  FitOnMonitor(window);
}

void RestoreMainLayout(QWidget* window, const std::string& window_key) {
  const int monitor = ReadModeInteger(LayoutKey(window_key, "MontorNum"), 0);
  // An invalid stored number leaves whatever target was set before in force.
  if (ValidMonitorNumber(monitor, static_cast<int>(CurrentMonitors().size()))) {
    const int previous = g_target_monitor;
    g_target_monitor = monitor;
    RestoreLayout(window, window_key, kPlaceCentered);
    g_target_monitor = previous;
  } else {
    RestoreLayout(window, window_key, kPlaceCentered);
  }
  // With the switch off, SaveMainLayout still writes sizes, but they are not applied here.
  if (!g_restore_splitters) return;
  const auto sizes =
      SplitSplitterSizes(ReadModeString(LayoutKey(window_key, "Splitters"), ""), window_key);
  for (const auto& [name, size] : sizes) {
    // A stored name with no matching splitter among the descendants is ignored.
    if (auto* splitter = window->findChild<QSplitter*>(FromAnsi(name))) {
      TSplitterHelper(splitter).SetSize(size);
    }
  }
}

void SaveLayout(QWidget* window, const std::string& window_key) {
  const bool maximized = window->isMaximized();
  const StoredLayout stored = LayoutToStore(WindowRect(window), maximized, CurrentMonitors());
  WriteModeInteger(LayoutKey(window_key, "Width"), stored.width);
  WriteModeInteger(LayoutKey(window_key, "Height"), stored.height);
  WriteModeInteger(LayoutKey(window_key, "Left"), stored.left);
  WriteModeInteger(LayoutKey(window_key, "Top"), stored.top);
}

void SaveMainLayout(QWidget* window, const std::string& window_key) {
  // 0 when the window lies mostly on no monitor.
  WriteModeInteger(LayoutKey(window_key, "MontorNum"),
                   MonitorIndexOf(WindowRect(window), CurrentMonitors()));
  SaveLayout(window, window_key);
  std::vector<std::pair<std::string, int>> sizes;
  CollectSplitters(window, sizes);
  // With no visible named splitter, the stored K.Splitters value is left as it was.
  if (!sizes.empty()) {
    WriteModeString(LayoutKey(window_key, "Splitters"), JoinSplitterSizes(sizes, window_key));
  }
}

void FitOnMonitor(QWidget* window) {
  // Frameless windows are never moved, even after a restore.
  if (window->windowFlags() & Qt::FramelessWindowHint) return;
  const std::vector<Monitor> monitors = CurrentMonitors();
  if (monitors.empty()) return;
  const bool centered = window->property(kCenteredProperty).toBool();
  const LayoutRect fitted =
      FitRect(WindowRect(window), monitors, TargetFor(window, monitors), centered);
  window->move(fitted.left, fitted.top);
}

void SetCenteredDesign(QWidget* window, bool centered) {
  window->setProperty(kCenteredProperty, centered);
}

void SetRestoreSplitters(bool enabled) {
  g_restore_splitters = enabled;
}
bool RestoreSplitters() {
  return g_restore_splitters;
}
int TargetMonitor() {
  return g_target_monitor;
}
void SetTargetMonitor(int monitor) {
  g_target_monitor = monitor;
}

int TSplitterHelper::Size() const {
  if (!splitter_) return -1;
  const QList<int> sizes = splitter_->sizes();
  for (int i = 0; i < splitter_->count(); ++i) {
    // The first pane that is not hidden decides; -1 when all are hidden.
    if (!splitter_->widget(i)->isHidden()) return sizes.value(i, -1);
  }
  return -1;
}

void TSplitterHelper::SetSize(int size) {
  // Needs at least two panes; negative sizes, including the -1 from Size, change nothing.
  if (!splitter_ || size < 0 || splitter_->count() < 2) return;
  QList<int> sizes = splitter_->sizes();
  int total = 0;
  for (int s : sizes) total += s;
  // The first pane gets the size and the second the rest of the total less any later panes, never
  // below 0: sizes 200, 600, 100 with SetSize(300) become 300, 500, 100.
  sizes[0] = size;
  sizes[1] = std::max(0, total - size);
  for (int i = 2; i < sizes.size(); ++i) sizes[1] -= sizes[i];
  if (sizes[1] < 0) sizes[1] = 0;
  splitter_->setSizes(sizes);
}

}  // namespace av::ui
