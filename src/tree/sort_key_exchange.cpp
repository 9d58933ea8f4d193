/*
 * Copies the grid's remembered sort between a TLastDatasetIndex and the name=value list of the
 * last-state file, in the direction the saving flag picks.
 */
#include "tree/sort_key_exchange.h"

#include "common/ini_file.h"
#include "tree/name_values.h"

namespace av {

void SortKeyExchange(TLastDatasetIndex& key, StringList& values, bool saving) {
  if (saving) {
    WriteNameValue(values, kSortFieldKey, key.FieldName);
    WriteNameValue(values, kSortDirectionKey, std::to_string(key.Direction));
    WriteNameValue(values, kSortSelectedFieldKey, key.SelectedFieldName);
    return;
  }
  key.FieldName = ReadNameValue(values, kSortFieldKey);
  key.SelectedFieldName = ReadNameValue(values, kSortSelectedFieldKey);
  // An empty or non-numeric value falls back to 0, which is kSortNone. The range check below then
  // turns any other number outside 0..2, such as 7 or -1, into none as well.
  const int direction = IniFile::ReadIntegerValue(ReadNameValue(values, kSortDirectionKey), 0);
  // A byte from elsewhere would only wrap around into a meaningless value.
  key.Direction = direction >= kSortNone && direction <= kSortDescending
                      ? static_cast<std::uint8_t>(direction)
                      : kSortNone;
}

}  // namespace av
