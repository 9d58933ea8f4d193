/*
 * Computes window placement and persistence values from plain rectangles: which monitor a window
 * belongs to, its default position, where it goes on a target monitor, and what size and offset
 * are stored for it. It also packs splitter sizes into one comma-separated setting and reads them
 * back. Items are quoted, with doubled quotes, so commas, blanks and quotes survive the round
 * trip.
 */
#include "ui/layout/layout_rules.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>

namespace av::ui {

std::string LayoutKey(std::string_view window_key, std::string_view name) {
  std::string key(window_key);
  key += '.';
  key += name;
  return key;
}

bool MostlyLiesOn(const LayoutRect& window, const LayoutRect& monitor) {
  const int width = std::min(window.right(), monitor.right()) - std::max(window.left, monitor.left);
  const int height =
      std::min(window.bottom(), monitor.bottom()) - std::max(window.top, monitor.top);
  if (width <= 0 || height <= 0) return false;
  // Both overlap sides must exceed half the window's: an 800x600 window needs more than 400 by 300
  // on the monitor, and edges that only touch give 0 and fail.
  return 2 * width > window.width && 2 * height > window.height;
}

int FindMonitorOf(const LayoutRect& window, const std::vector<Monitor>& monitors) {
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    // On a tie the lowest index wins.
    if (MostlyLiesOn(window, monitors[i].bounds)) return static_cast<int>(i);
  }
  return -1;
}

bool ValidMonitorNumber(int number, int monitor_count) {
  // Capped at 255 whatever the monitor count.
  return number >= 0 && number <= 255 && number < monitor_count;
}

std::pair<int, int> DefaultPosition(int kind, const LayoutRect& work_area, int width, int height) {
  if (kind == kPlaceTopLeft) return {work_area.left, work_area.top};
  // The centre is taken from half the work area's right and bottom edges: a 1920x1040 work area at
  // 0/0 and an 807x491 window give 960 - 403 = 557 and 520 - 245 = 275.
  return {work_area.right() / 2 - width / 2, work_area.bottom() / 2 - height / 2};
}

int ClampToLimits(int value, int minimum, int maximum) {
  // A limit of 0 or less is ignored, so ClampToLimits(5000, 300, 0) returns 5000.
  if (minimum > 0 && value < minimum) return minimum;
  if (maximum > 0 && value > maximum) return maximum;
  return value;
}

StoredLayout LayoutToStore(const LayoutRect& window, bool maximized,
                           const std::vector<Monitor>& monitors) {
  StoredLayout stored;
  if (maximized) {
    // A maximized window stores its size less four edges per axis, and its left and top stay 0.
    stored.width = window.width - 4 * kEdgeWidth;
    stored.height = window.height - 4 * kEdgeHeight;
    return stored;  // at 0/0
  }
  stored.width = window.width;
  stored.height = window.height;
  stored.left = window.left;
  stored.top = window.top;
  const int monitor = FindMonitorOf(window, monitors);
  // Only a window mostly on a monitor other than the first stores coordinates relative to that
  // monitor; on the first monitor or on none they stay absolute.
  if (monitor > 0) {
    stored.left -= monitors[static_cast<std::size_t>(monitor)].bounds.left;
    stored.top -= monitors[static_cast<std::size_t>(monitor)].bounds.top;
  }
  return stored;
}

int NearestMonitor(int x, int y, const std::vector<Monitor>& monitors) {
  int best = 0;
  std::int64_t best_distance = INT64_MAX;
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const LayoutRect& b = monitors[i].bounds;
    // Per axis the distance is 0 inside the bounds, otherwise it is counted to the nearest edge
    // pixel, since right() and bottom() are exclusive. The squares are summed in 64 bits.
    const std::int64_t dx = x < b.left ? b.left - x : (x >= b.right() ? x - b.right() + 1 : 0);
    const std::int64_t dy = y < b.top ? b.top - y : (y >= b.bottom() ? y - b.bottom() + 1 : 0);
    const std::int64_t distance = dx * dx + dy * dy;
    // Strict less-than keeps the first monitor on ties, and an empty list returns 0.
    if (distance < best_distance) {
      best_distance = distance;
      best = static_cast<int>(i);
    }
  }
  return best;
}

LayoutRect FitRect(const LayoutRect& window, const std::vector<Monitor>& monitors, int target,
                   bool centered_design) {
  // An empty list or an out-of-range target returns the rectangle unchanged.
  if (monitors.empty() || target < 0 || target >= static_cast<int>(monitors.size())) {
    return window;
  }
  const LayoutRect& work = monitors[static_cast<std::size_t>(target)].work_area;
  LayoutRect r = window;
  if (centered_design) {
    r.left = work.left + (work.width - r.width) / 2;
    r.top = work.top + (work.height - r.height) / 2;
    return r;
  }
  const int nearest = NearestMonitor(r.left + r.width / 2, r.top + r.height / 2, monitors);
  const LayoutRect& near_work = monitors[static_cast<std::size_t>(nearest)].work_area;
  // Keeps the window's offset within its monitor: a window at 100/100 nearest to a work area at
  // 0/0 and moved to a target at 1920/0 lands at 2020/100.
  if (!(near_work == work)) {
    r.left += work.left - near_work.left;
    r.top += work.top - near_work.top;
  }
  // Right and bottom are pushed first, so a window larger than the work area ends with its left
  // and top on the work area's edges.
  if (r.right() > work.right()) r.left = work.right() - r.width;
  if (r.bottom() > work.bottom()) r.top = work.bottom() - r.height;
  if (r.left < work.left) r.left = work.left;
  if (r.top < work.top) r.top = work.top;
  return r;
}

namespace {

bool NeedsQuotes(std::string_view item) {
  if (item.empty()) return true;
  for (char c : item) {
    // Empty items, blanks, control characters, commas and quotes all force quoting.
    if (static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"') return true;
  }
  return false;
}

std::string Quote(std::string_view item) {
  std::string out = "\"";
  for (char c : item) {
    // Inner quotes are doubled: a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::vector<std::string> SplitCommaText(std::string_view text) {
  std::vector<std::string> items;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
    // Leading blanks are skipped. Two commas in a row give an empty item, but a trailing comma
    // adds none.
    if (i >= text.size()) break;
    std::string item;
    if (text[i] == '"') {
      ++i;
      while (i < text.size()) {
        if (text[i] == '"') {
          // A doubled quote inside a quoted item is one literal quote; a single quote ends the
          // item, and anything after it up to the next comma is dropped.
          if (i + 1 < text.size() && text[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
      while (i < text.size() && text[i] != ',') ++i;
    } else {
      // An unquoted item ends at the first blank or comma, and the rest up to the comma is
      // dropped.
      while (i < text.size() && text[i] != ',' && static_cast<unsigned char>(text[i]) > ' ') {
        item += text[i++];
      }
      while (i < text.size() && text[i] != ',') ++i;
    }
    if (i < text.size() && text[i] == ',') ++i;
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace

std::string JoinSplitterSizes(const std::vector<std::pair<std::string, int>>& sizes,
                              std::string_view window_key) {
  std::string text;
  for (const auto& [name, size] : sizes) {
    // Each entry is "K.name=size", quoted as a whole when it needs it.
    const std::string item = LayoutKey(window_key, name) + "=" + std::to_string(size);
    if (!text.empty()) text += ',';
    text += NeedsQuotes(item) ? Quote(item) : item;
  }
  return text;
}

std::vector<std::pair<std::string, int>> SplitSplitterSizes(std::string_view text,
                                                            std::string_view window_key) {
  std::vector<std::pair<std::string, int>> sizes;
  // The prefix is "K.", so entries saved under another window key are skipped.
  const std::string prefix = LayoutKey(window_key, "");
  for (const std::string& item : SplitCommaText(text)) {
    const std::size_t eq = item.find('=');
    if (eq == std::string::npos || item.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string name = item.substr(prefix.size(), eq - prefix.size());
    int size = 0;
    const char* first = item.data() + eq + 1;
    const char* last = item.data() + item.size();
    auto [end, ec] = std::from_chars(first, last, size);
    // The whole text after '=' must parse as an int and the name must not be empty, otherwise the
    // entry is silently dropped: "K.a=12x" and "K.=5" yield nothing.
    if (ec != std::errc() || end != last || name.empty()) continue;
    sizes.emplace_back(name, size);
  }
  return sizes;
}

}  // namespace av::ui
