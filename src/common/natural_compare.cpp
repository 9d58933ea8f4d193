#include "common/natural_compare.h"

#include <cstddef>

#include "common/code_page.h"

namespace av {
namespace {

// Texts of this length or more compare their digit runs as text.
constexpr std::size_t kNumberTextLimit = 10;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The chunk of `text` starting at `pos`: a maximal run of digits or of
// non-digits.
std::string_view ChunkAt(std::string_view text, std::size_t pos) {
  const bool digits = IsDigit(text[pos]);
  std::size_t end = pos + 1;
  while (end < text.size() && IsDigit(text[end]) == digits) ++end;
  return text.substr(pos, end - pos);
}

// Compares two digit runs by value without converting them, so any length
// works: leading zeros do not count, then the longer run is greater, then the
// digits decide.
int CompareDigitRuns(std::string_view a, std::string_view b) {
  while (!a.empty() && a.front() == '0') a.remove_prefix(1);
  while (!b.empty() && b.front() == '0') b.remove_prefix(1);
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

int NaturalCompare(std::string_view a, std::string_view b) {
  // AnsiCompareText is 0 exactly for texts equal ignoring case; the plain
  // equality test is cheaper.
  if (AnsiSameText(a, b)) return 0;
  const bool a_numbers = a.size() < kNumberTextLimit;
  const bool b_numbers = b.size() < kNumberTextLimit;
  std::size_t pa = 0;
  std::size_t pb = 0;
  while (pa < a.size() && pb < b.size()) {
    const std::string_view ca = ChunkAt(a, pa);
    const std::string_view cb = ChunkAt(b, pb);
    int result;
    if (a_numbers && b_numbers && IsDigit(ca.front()) && IsDigit(cb.front())) {
      result = CompareDigitRuns(ca, cb);
    } else {
      result = AnsiCompareText(ca, cb);
    }
    if (result != 0) return result;
    pa += ca.size();
    pb += cb.size();
  }
  return 0;
}

}  // namespace av
