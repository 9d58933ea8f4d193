/*
 * Carries out the main window's source and basket commands. A WindowCommands object is created as
 * a child of MainWindow and is connected to three of its signals. ChooseSource leaves basket mode,
 * gets a name from the source list window or from a test hook, and opens that source. After an
 * import it also starts a proposal-index job, which dims the window and shows a wait cursor until
 * SuggestIndexBuilt runs. StartBasket switches the window into basket mode and opens the basket
 * window, passing callbacks that reach SendBasket and BasketClosed. Each step catches
 * std::exception and shows it in a message box.
 */
#include "ui/window_commands.h"

#include <QApplication>
#include <QPointer>
#include <QToolButton>
#include <exception>
#include <string>
#include <string_view>

#include "basket/basket_rows.h"
#include "basket/basket_texts.h"
#include "engine/virtual_dataset.h"
#include "search/suggest_job.h"
#include "sources/csv_request.h"
#include "sources/csv_setup.h"
#include "ui/basket/basket_window.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/search/suggest_combo_box.h"
#include "ui/sources/source_list_window.h"
#include "ui/text_convert.h"
#include "ui/window_commands_impl.h"

namespace av::ui {

namespace {

// Caption constants are Windows-1252 text, so they must be converted before they are set on Qt
// buttons.
QString Caption(std::string_view text) {
  return FromAnsi(text);
}

}  // namespace

// Because the window is the parent, Qt deletes this object together with the window. The object
// name set below is the key CommandsOf searches for.
WindowCommands::WindowCommands(MainWindow& window) : QObject(&window), window_(window) {
  setObjectName(QStringLiteral("WindowCommands"));
  connect(&window, &MainWindow::sourceChoiceRequested, this, &WindowCommands::ChooseSource);
  connect(&window, &MainWindow::noSourceOpen, this, &WindowCommands::ChooseSource);
  connect(&window, &MainWindow::basketRequested, this, &WindowCommands::StartBasket);
}

// Closes any basket window that is still open, so it cannot call back into a deleted object.
WindowCommands::~WindowCommands() {
  CloseBasket();
}

void WindowCommands::ChooseSource() {
  // Basket mode ends and the collected rows are cleared before the dialog appears, even when no
  // source is chosen afterwards.
  BasketClosed();
  std::string name;
  // When a test hook is set, it replaces the real source list window.
  const int result = show_source_list_ ? show_source_list_(name)
                                       : ShowSourceList(&window_, window_.Request(), name);
  // A source is opened only for result 1 or 6 with a non-empty name. Any other result returns with
  // basket mode already ended.
  if ((result != 1 && result != 6) || name.empty()) return;
  const bool imported = result == 6;
  try {
    window_.OpenChosenSource(name, imported);
  } catch (const std::exception& error) {
    ShowMessage(&window_, FromAnsi(error.what()));
    return;
  }
  // This is reached only when OpenChosenSource did not throw, so a failed import never builds an
  // index.
  if (imported) BuildSuggestIndex();
}

void WindowCommands::BuildSuggestIndex() {
  TSuggestComboBox* box = window_.SuggestBox();
  // Old proposals are cleared before the new index fills the same history.
  box->History().ClearHistory();
  window_.SetDimmed(true);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // If starting the job throws, its completion callback is not relied on. The catch calls
  // SuggestIndexBuilt itself to undo the dimming and the cursor, then shows the error.
  try {
    StartSuggestIndexJob(window_.Request(), window_.CurrentDataset(), box->History(),
                         [this](TCustomDataObj&, const std::string&) { SuggestIndexBuilt(); });
  } catch (const std::exception& error) {
    SuggestIndexBuilt();
    ShowMessage(&window_, FromAnsi(error.what()));
  }
}

// Qt override cursors stack, so each setOverrideCursor in BuildSuggestIndex needs exactly one
// restore here.
void WindowCommands::SuggestIndexBuilt() {
  QApplication::restoreOverrideCursor();
  window_.SetDimmed(false);
  QApplication::beep();
}

void WindowCommands::StartBasket() {
  TCSVRequest& request = window_.Request();
  window_.SetBasketMode(true);
  // The basket button stays disabled while the basket is open. BasketClosed enables it again.
  window_.BasketButton()->setEnabled(false);
  window_.SendButton()->setText(Caption(kAddToBasketCaption));
  try {
    TVirtualDataSet& rows = request.OutgoingRows();
    // Field definitions are copied only when the outgoing rows are not active, so rows already
    // collected keep their structure.
    if (!rows.Active()) {
      rows.ClearFieldDefs();
      rows.CopyStructure(window_.CurrentDataset());
    }
    // The source setup supplies the field names for the basket's columns and the price factor.
    const TCSVSetup setup = ReadSetup(request.SourceFolder());
    const BasketColumns columns{setup.Description1, setup.DescriptionLong, setup.PartNumber,
                                setup.Price, setup.PartUnit};
    ShowBasket(
        &window_, request, columns, setup.PriceFactor,
        [this](TVirtualDataSet& dataset) { SendBasket(dataset); }, [this] { BasketClosed(); });
  } catch (const std::exception& error) {
    // Any failure rolls back the button and mode changes made above.
    BasketClosed();
    ShowMessage(&window_, FromAnsi(error.what()));
  }
}

void WindowCommands::SendBasket(TVirtualDataSet& dataset) {
  QApplication::beep();
  try {
    // Errors are shown, but the basket window stays open with its rows.
    SendBasketRows(window_.Request(), dataset);
  } catch (const std::exception& error) {
    ShowMessage(&window_, FromAnsi(error.what()));
  }
}

void WindowCommands::BasketClosed() {
  // After a basket, the basket button is enabled only if the send button is currently enabled.
  window_.BasketButton()->setEnabled(window_.SendButton()->isEnabled());
  window_.BasketButton()->setText(Caption(kStartBasketCaption));
  window_.SendButton()->setText(Caption(kSendRowCaption));
  window_.SetBasketMode(false);
  TVirtualDataSet& rows = window_.Request().OutgoingRows();
  // Only the records are cleared; the field structure stays for the next basket.
  if (rows.Active()) rows.ClearRecords();
  CloseBasket();
}

void InstallWindowCommands(MainWindow& window) {
  // The window owns this object as its Qt parent.
  new WindowCommands(window);
}

WindowCommands* CommandsOf(MainWindow& window) {
  // Only direct children with that object name are searched, so this returns nullptr if
  // InstallWindowCommands was never called.
  return window.findChild<WindowCommands*>(QStringLiteral("WindowCommands"),
                                           Qt::FindDirectChildrenOnly);
}

}  // namespace av::ui
