// The rules of window layout persistence without any window: which monitor
// a window mostly lies on, the default position of a placement kind, what
// is stored for a window, and where FitOnMonitor puts it. The keys live in
// "UserMode.INI" (section MODE) under a window key K: K.MontorNum, K.Width,
// K.Height, K.Left, K.Top and K.Splitters. window_layout.h applies these
// rules to Qt widgets and screens.
//
// Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace av::ui {

struct LayoutRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int right() const { return left + width; }
  int bottom() const { return top + height; }
  bool operator==(const LayoutRect&) const = default;
};

struct Monitor {
  LayoutRect bounds;
  LayoutRect work_area;  // without the task bar
};

// Placement kinds: the default position when none is stored.
inline constexpr int kPlaceCentered = 0;
inline constexpr int kPlaceTopLeft = 1;

// The platform's 3-D edge, which a maximized window's stored size leaves out
// four times over.
inline constexpr int kEdgeWidth = 2;
inline constexpr int kEdgeHeight = 2;

std::string LayoutKey(std::string_view window_key, std::string_view name);

// The intersection is wider than half the window and higher than half of it.
bool MostlyLiesOn(const LayoutRect& window, const LayoutRect& monitor);
// The first monitor the window mostly lies on, or -1.
int FindMonitorOf(const LayoutRect& window, const std::vector<Monitor>& monitors);
// FindMonitorOf, 0 when there is none.
inline int MonitorIndexOf(const LayoutRect& window, const std::vector<Monitor>& monitors) {
  const int index = FindMonitorOf(window, monitors);
  return index < 0 ? 0 : index;
}
bool ValidMonitorNumber(int number, int monitor_count);

// The default top-left corner of a window of that size in the work area.
std::pair<int, int> DefaultPosition(int kind, const LayoutRect& work_area, int width, int height);

// A stored size held to the window's limits (0 or less: no limit).
int ClampToLimits(int value, int minimum, int maximum);

struct StoredLayout {
  int width = 0;
  int height = 0;
  int left = 0;
  int top = 0;
};
// What SaveLayout writes for a window with that rectangle.
StoredLayout LayoutToStore(const LayoutRect& window, bool maximized,
                           const std::vector<Monitor>& monitors);

// The monitor nearest to a point: the one whose bounds hold it, else the one
// with the least distance.
int NearestMonitor(int x, int y, const std::vector<Monitor>& monitors);

// FitOnMonitor's move: a window designed to open centred is centred on the
// target's work area; any other moves by the difference between the work
// area of the monitor nearest to its centre and the target's, and is then
// pushed inside the target's work area (right and bottom edges first, then
// left and top).
LayoutRect FitRect(const LayoutRect& window, const std::vector<Monitor>& monitors, int target,
                   bool centered_design);

// "K.name=size" entries as comma text, and back.
std::string JoinSplitterSizes(const std::vector<std::pair<std::string, int>>& sizes,
                              std::string_view window_key);
std::vector<std::pair<std::string, int>> SplitSplitterSizes(std::string_view text,
                                                            std::string_view window_key);

}  // namespace av::ui
