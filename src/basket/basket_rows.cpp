/*
 * Builds the basket's display lines from the current record, and sends the basket by walking a
 * dataset row by row into the request. Both walks move the dataset's cursor. BasketRowTexts
 * restores the record number it started on, while SendBasketRows leaves the dataset on its first
 * row.
 */
#include "basket/basket_rows.h"

#include "engine/virtual_dataset.h"
#include "hostlink/article_transfer.h"
#include "sources/csv_request.h"

namespace av {

std::string BasketRowText(const TVirtualDataSet& dataset, const TBasketFields& fields,
                          double price_factor) {
  std::string line = FieldValueText(fields.Description1, &dataset, 0, price_factor);
  line += ' ';
  line += FieldValueText(fields.PartNumber, &dataset, 0, price_factor);
  line += ' ';
  line += FieldValueText(fields.DescriptionLong, &dataset, 0, price_factor);
  line += ' ';
  line += FieldValueText(fields.Price, &dataset, kAsNumbers | kShowBothValues, price_factor);
  return line;
}

std::vector<std::string> BasketRowTexts(TVirtualDataSet& dataset, const TBasketFields& fields,
                                        double price_factor) {
  std::vector<std::string> lines;
  if (!dataset.Active() || dataset.IsEmpty()) return lines;
  const int rec_no = dataset.RecNo();
  lines.reserve(static_cast<std::size_t>(dataset.RecordCount()));
  // Record numbers run from 1 to RecordCount. Each SetRecNo makes that row current, so
  // BasketRowText, which reads only the current row, sees it.
  for (int row = 1; row <= dataset.RecordCount(); ++row) {
    dataset.SetRecNo(row);
    lines.push_back(BasketRowText(dataset, fields, price_factor));
  }
  dataset.SetRecNo(rec_no);
  return lines;
}

bool DeleteBasketRow(TVirtualDataSet& dataset) {
  if (!dataset.Active() || dataset.IsEmpty()) return false;
  dataset.Delete();
  return true;
}

bool SendBasketRows(TCSVRequest& request, TVirtualDataSet& dataset) {
  if (dataset.Active()) {
    // Views are turned off for the walk and turned back on in both the normal path and the
    // exception path, so a failing AddRow does not leave them off.
    dataset.DisableViews();
    try {
      dataset.First();
      while (!dataset.Eof()) {
        request.AddRow(dataset);
        dataset.Next();
      }
      dataset.First();
    } catch (...) {
      dataset.EnableViews();
      throw;
    }
    dataset.EnableViews();
  }
  return request.SendCollected(false);
}

}  // namespace av
