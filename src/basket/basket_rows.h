// What the basket shows and does with its rows: the line drawn for a row,
// deleting a row and sending the basket. The basket's rows are the request's
// OutgoingRows; the basket holds none of its own.
//
// Main thread.
#pragma once

#include <string>
#include <vector>

namespace av {

class TCSVRequest;
class TVirtualDataSet;

// The setup's field lists the basket draws and sends with, in the setup's
// order (comma texts of field names).
struct TBasketFields {
  std::string Description1;
  std::string DescriptionLong;
  std::string PartNumber;
  std::string Price;
  std::string PartUnit;
};

// The line of the dataset's current row: the Description1 fields, the
// PartNumber fields and the DescriptionLong fields as text, then the price
// and, in square brackets, the price times the factor, both with two
// decimals; the four parts joined by single blanks as they stand.
std::string BasketRowText(const TVirtualDataSet& dataset, const TBasketFields& fields,
                          double price_factor);

// The line of every row in dataset order. The cursor is back where it was
// afterwards.
std::vector<std::string> BasketRowTexts(TVirtualDataSet& dataset, const TBasketFields& fields,
                                        double price_factor);

// Deletes the current row unless the dataset is empty or closed; answers
// whether a row was deleted.
bool DeleteBasketRow(TVirtualDataSet& dataset);

// Sends a basket: adds every row of dataset to the request's OutgoingRows
// (nothing when dataset is OutgoingRows itself, the usual case), puts the
// dataset back on its first row and sends all collected rows without
// dropping them. Answers whether the host took the document.
bool SendBasketRows(TCSVRequest& request, TVirtualDataSet& dataset);

}  // namespace av
