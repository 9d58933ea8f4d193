/*
 * Keeps at most one basket window in a guarded global slot. ShowBasket releases any previous one
 * and builds a TBasketCurrentView with the setup's fields and handlers; CloseBasket empties the
 * slot before releasing.
 */
#include "ui/basket/basket_window.h"

#include <QCursor>
#include <QPointer>

#include "ui/basket/basket_current_view.h"

namespace av::ui {

namespace {

QPointer<TBasketCustomView> g_basket;

}  // namespace

void ShowBasket(QWidget* main_window, TCSVRequest& request, const BasketColumns& columns,
                double price_factor, std::function<void(TVirtualDataSet&)> on_send,
                std::function<void()> on_close) {
  CloseBasket();
  auto* view = new TBasketCurrentView(main_window);
  view->PlaceNear(QCursor::pos());
  view->PriceFactor = price_factor;
  view->Fields = {columns.description1, columns.description_long, columns.part_number,
                  columns.price, columns.part_unit};
  view->OnBasketSend = std::move(on_send);
  view->OnBasketClose = [on_close = std::move(on_close)](TBasketCustomView&) {
    if (on_close) on_close();
  };
  view->BindRequest(request);
  // The slot is cleared only if it still holds this view, so a newer basket shown meanwhile stays
  // registered.
  QObject::connect(view, &TBasketCustomView::closed, view, [view] {
    if (g_basket == view) g_basket = nullptr;
  });
  g_basket = view;
  view->show();
}

void CloseBasket() {
  TBasketCustomView* view = g_basket;
  g_basket = nullptr;
  if (view != nullptr) view->Release();
}

QWidget* BasketWindow() {
  return g_basket;
}

}  // namespace av::ui
