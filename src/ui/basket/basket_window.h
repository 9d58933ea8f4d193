// The process's one basket window: the main window opens it over its
// request's OutgoingRows when basket mode starts and releases it when basket
// mode ends. At most one exists; the slot is cleared when it goes.
//
// GUI thread only.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace av {
class TCSVRequest;
class TVirtualDataSet;
}  // namespace av

namespace av::ui {

// The setup's field lists the basket draws its rows with.
struct BasketColumns {
  std::string description1, description_long, part_number, price, part_unit;
};

// Closes an open basket window first; shows the basket over
// request.OutgoingRows with its top-left corner at the mouse position (moved
// onto one monitor). on_send gets the dataset on "Senden"; on_close runs
// once when the user closes the window (the picture button or the window's
// own close).
void ShowBasket(QWidget* main_window, TCSVRequest& request, const BasketColumns& columns,
                double price_factor, std::function<void(TVirtualDataSet&)> on_send,
                std::function<void()> on_close);
// Closes the basket window if one is open (without calling on_close again).
void CloseBasket();
// The open basket window or nullptr (for tests and the main window).
QWidget* BasketWindow();

}  // namespace av::ui
