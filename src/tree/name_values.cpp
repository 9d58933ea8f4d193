/*
 * Reads and writes "Name=Value" lines in a StringList, matching names without regard to case. The
 * first matching line wins, and writing an empty value deletes the line.
 */
#include "tree/name_values.h"

#include "common/code_page.h"

namespace av {
namespace {

// The line named name, or list.end().
StringList::const_iterator FindName(const StringList& list, std::string_view name) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    const std::size_t equals = it->find('=');
    // Lines without "=" never match a name.
    if (equals != std::string::npos &&
        AnsiSameText(std::string_view(*it).substr(0, equals), name)) {
      return it;
    }
  }
  return list.end();
}

}  // namespace

std::string ReadNameValue(const StringList& list, std::string_view name) {
  const auto it = FindName(list, name);
  if (it == list.end()) return {};
  // Only the first "=" splits the line, so "a=b=c" reads as "b=c".
  return it->substr(it->find('=') + 1);
}

void WriteNameValue(StringList& list, std::string_view name, std::string_view value) {
  const auto found = FindName(list, name);
  if (value.empty()) {
    if (found != list.end()) list.erase(found);
    return;
  }
  std::string line = std::string(name) + "=" + std::string(value);
  if (found != list.end()) {
    // The index is computed from the const iterator so the line is replaced in place and keeps its
    // position in the list.
    list[static_cast<std::size_t>(found - list.begin())] = std::move(line);
  } else {
    list.push_back(std::move(line));
  }
}

}  // namespace av
