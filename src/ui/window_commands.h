// The main window's commands that open other windows: choosing a source in
// the source list window (and, after an import, filling the search box's
// proposals in the background), and the basket.
//
// GUI thread only.
#pragma once

namespace av {
class TVirtualDataSet;
}

namespace av::ui {

class MainWindow;

// Wires the window's source button (and a start-up that found no source)
// and its basket button. The commands live as long as the window.
void InstallWindowCommands(MainWindow& window);

// The commands themselves, for the window's wiring and for tests.
class WindowCommands;
WindowCommands* CommandsOf(MainWindow& window);

}  // namespace av::ui
