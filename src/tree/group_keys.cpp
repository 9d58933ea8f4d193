/*
 * Groups category captions by a lower-cased first character that is found in a 256-bit set of
 * Windows-1252 bytes.
 */
#include "tree/group_keys.h"

#include "common/code_page.h"
#include "tree/caption_text.h"

namespace av {

TGroupKeySet::TGroupKeySet(std::string_view characters) {
  // The unsigned char cast lets bytes above 127, such as the umlauts, index the bitset.
  for (char c : characters) set_.set(static_cast<unsigned char>(c));
}

bool TGroupKeySet::Contains(char16_t c) const {
  // A character with no Windows-1252 byte is never a member.
  const int byte = CodePointToAnsi(c);
  return byte >= 0 && set_.test(static_cast<std::size_t>(byte));
}

const TGroupKeySet& GroupKeySet() {
  static const TGroupKeySet keys("0123456789abcdefghijklmnopqrstuvwxyz\xE4\xF6\xFC");
  return keys;
}

std::u16string GroupKeyOf(std::u16string_view caption, const TGroupKeySet& keys) {
  if (!caption.empty()) {
    // The first character is lower-cased before the lookup, so "Zebra" and "zoo" share one key
    // when the case table maps Z to z.
    const char16_t first = CaptionLower(caption.front());
    if (keys.Contains(first)) return std::u16string(1, first);
  }
  return u"Andere";
}

std::u16string GroupCaption(std::u16string_view key) {
  return CaptionUpperCase(key) + u"..";
}

}  // namespace av
