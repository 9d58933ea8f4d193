// The object behind InstallWindowCommands (ui/window_commands.h).
//
// GUI thread only.
#pragma once

#include <QObject>
#include <functional>
#include <string>

namespace av {
class TVirtualDataSet;
}

namespace av::ui {

class MainWindow;

class WindowCommands : public QObject {
  Q_OBJECT
 public:
  explicit WindowCommands(MainWindow& window);
  ~WindowCommands() override;

  // The source button: leaves basket mode, shows the source list window and
  // opens the source chosen there (after an import with an automatic view
  // and a fresh proposal index for the search box).
  void ChooseSource();
  // The basket button: F7 collects rows for the basket window from now on.
  void StartBasket();
  // The basket window's send: every row of dataset to the host, kept.
  void SendBasket(TVirtualDataSet& dataset);
  // The basket window closes (or another source is chosen): basket mode
  // ends and the collected rows are dropped.
  void BasketClosed();

  // Stands in for the source list window in tests: answers its result and
  // fills the name.
  void SetSourceListForTests(std::function<int(std::string& name)> show) {
    show_source_list_ = std::move(show);
  }

 private:
  void BuildSuggestIndex();
  void SuggestIndexBuilt();

  MainWindow& window_;
  std::function<int(std::string& name)> show_source_list_;
};

}  // namespace av::ui
