// Window layout persistence for Qt windows: size, position, the main
// window's monitor and its splitter sizes, stored in "UserMode.INI" under a
// window key (layout_rules.h has the rules and the keys). The main window
// restores and saves under "cx_sk002", the source list window under
// "TDeliveryEdit".
//
// GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "ui/layout/layout_rules.h"

class QSplitter;
class QWidget;

namespace av::ui {

// The screens in the platform's order, with their work areas.
std::vector<Monitor> CurrentMonitors();

// Size and position from the keys, the default position of `kind` when none
// is stored, then FitOnMonitor.
void RestoreLayout(QWidget* window, const std::string& window_key, int kind);
// The stored monitor becomes the target while RestoreLayout (kind 0) runs;
// then the splitters, when restoring them is switched on.
void RestoreMainLayout(QWidget* window, const std::string& window_key);
void SaveLayout(QWidget* window, const std::string& window_key);
// K.MontorNum, SaveLayout, then K.Splitters when the window has a visible
// named splitter.
void SaveMainLayout(QWidget* window, const std::string& window_key);
// Moves the window onto its target monitor's work area (see FitRect).
// Nothing for a window without border.
void FitOnMonitor(QWidget* window);

// A window that is designed to open centred on the screen: FitOnMonitor
// centres it whatever its stored position.
void SetCenteredDesign(QWidget* window, bool centered);

// The process-wide switch for restoring splitter sizes (on by default).
void SetRestoreSplitters(bool enabled);
bool RestoreSplitters();
// The process's target monitor; -1: none.
int TargetMonitor();
void SetTargetMonitor(int monitor);

// One splitter: the size of the pane it resizes (the first visible pane's
// width, or height for a vertical splitter); -1 when there is none.
class TSplitterHelper {
 public:
  explicit TSplitterHelper(QSplitter* splitter) : splitter_(splitter) {}
  int Size() const;
  void SetSize(int size);

 private:
  QSplitter* splitter_;
};

}  // namespace av::ui
