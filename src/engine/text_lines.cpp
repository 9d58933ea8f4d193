#include "engine/text_lines.h"

#include <cstring>

namespace av {

namespace {

const char* FindOrEnd(const char* from, const char* end, char c) {
  const void* hit = std::memchr(from, c, static_cast<std::size_t>(end - from));
  return hit != nullptr ? static_cast<const char*>(hit) : end;
}

// Calls emit(begin, end) for every line. Supplier files run to hundreds of
// megabytes, so the breaks are found with memchr (one pass per break byte)
// rather than by testing every byte for both CR and LF.
template <typename Emit>
void ForEachLine(std::string_view text, Emit emit) {
  if (text.empty()) return;
  const char* p = text.data();
  const char* end = FindOrEnd(p, p + text.size(), '\0');
  const char* next_cr = FindOrEnd(p, end, '\r');
  const char* next_lf = FindOrEnd(p, end, '\n');
  while (p < end) {
    if (next_cr < p) next_cr = FindOrEnd(p, end, '\r');
    if (next_lf < p) next_lf = FindOrEnd(p, end, '\n');
    const char* brk = next_cr < next_lf ? next_cr : next_lf;
    emit(p, brk);
    if (brk == end) break;
    p = brk + 1;
    if (*brk == '\r' && p < end && *p == '\n') ++p;
  }
}

}  // namespace

void SplitTextLines(std::string_view text, std::vector<std::string_view>& lines) {
  lines.clear();
  ForEachLine(text, [&lines](const char* b, const char* e) {
    lines.emplace_back(b, static_cast<std::size_t>(e - b));
  });
}

std::vector<std::string> SplitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  ForEachLine(text, [&lines](const char* b, const char* e) { lines.emplace_back(b, e); });
  return lines;
}

}  // namespace av
