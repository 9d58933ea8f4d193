/*
 * Builds and throws the Exception for each of the three list errors: a fixed message, converted
 * from UTF-8 to the ANSI code page, followed by the offending number in parentheses.
 */
#include "engine/fast_list.h"

#include <string>

#include "common/code_page.h"
#include "common/error.h"

namespace av::fast_list_detail {

// The list messages carry the offending number in parentheses.
void ThrowIndexError(std::int64_t index) {
  throw Exception(Utf8ToAnsi("Der Index der Liste überschreitet das Maximum (") +
                  std::to_string(index) + ")");
}

void ThrowCapacityError(std::int64_t value) {
  throw Exception(Utf8ToAnsi("Die Kapazität der Liste ist erschöpft (") + std::to_string(value) +
                  ")");
}

void ThrowCountError(std::int64_t value) {
  throw Exception(Utf8ToAnsi("Zu viele Einträge in der Liste (") + std::to_string(value) + ")");
}

}  // namespace av::fast_list_detail
