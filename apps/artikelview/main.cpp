// artikelview: the desktop viewer. Opens the source named on the command
// line, or else the last used one, in the main window.
#include <QApplication>
#include <QStringList>
#include <exception>
#include <string>

#include "common/number_format.h"
#include "platform/env.h"
#include "ui/grid/article_grid_hookup.h"
#include "ui/main_window.h"
#include "ui/main_window_texts.h"
#include "ui/message_box.h"
#include "ui/text_convert.h"
#include "ui/window_commands.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(av::ui::FromAnsi(av::ui::kApplicationTitle));
  QApplication::setApplicationVersion(QString::fromStdString(av::ui::ProgramVersion()));

  // At most one argument: the name of a source (desktop shortcuts pass it).
  const QStringList arguments = QApplication::arguments();
  const std::string source = arguments.size() > 1 ? av::ui::ToAnsi(arguments.at(1)) : std::string();
  try {
    // The separators of every number the program writes or reads.
    av::InitNumberFormat(av::platform::Env::Current().ProgramFolder());
    av::ui::MainWindow window(source);
    av::ui::InstallArticleGrid(window);
    av::ui::InstallWindowCommands(window);
    window.show();
    return QApplication::exec();
  } catch (const std::exception& error) {
    av::ui::ShowMessage(nullptr, av::ui::FromAnsi(error.what()));
    return 1;
  }
}
