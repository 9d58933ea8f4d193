/*
 * Turns one stored value into text by its field's storage kind, reading the raw bytes with
 * LoadStored, so the cursor never moves.
 */
#include "engine/stored_value_text.h"

#include "common/number_format.h"
#include "engine/field.h"
#include "engine/field_text.h"
#include "engine/record_data.h"
#include "engine/virtual_dataset.h"

namespace av {

std::string StoredValueText(const TVirtualDataSet& dataset, std::int64_t record, int field) {
  const std::string_view stored = dataset.StoredValue(record, field);
  // An empty stored value is a null field and gives the empty text.
  if (stored.empty()) return {};
  const TField& f = dataset.Fields(field);
  switch (f.Kind()) {
    case StorageKind::kInt32:
      return IntToText(LoadStored<std::int32_t>(stored));
    case StorageKind::kInt64:
      return IntToText(LoadStored<std::int64_t>(stored));
    case StorageKind::kBool:
      return stored[0] != 0 ? "True" : "False";
    case StorageKind::kFloat:
      return FloatToText(LoadStored<double>(stored));
    case StorageKind::kCurrency:
      // Currency is stored as an integer count of ten-thousandths: a stored 123450 gives the text
      // of 12.345.
      return FloatToText(static_cast<double>(LoadStored<std::int64_t>(stored)) / 10000.0);
    case StorageKind::kDateTime:
      return DateTimeToText(LoadStored<double>(stored), f.DataType());
    // Any other kind returns the stored bytes unchanged.
    default:
      return std::string(stored);
  }
}

}  // namespace av
