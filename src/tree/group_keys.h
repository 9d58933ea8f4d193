// The groups of the automatic view ("Ansicht automatisch konstruieren"):
// categories are grouped by the first character of their lower-case caption
// when it is a digit, a letter a to z or one of the umlauts, and under
// "Andere" otherwise. Pure; any thread.
#pragma once

#include <bitset>
#include <string>
#include <string_view>

namespace av {

// A set of Windows-1252 characters.
class TGroupKeySet {
 public:
  TGroupKeySet() = default;
  explicit TGroupKeySet(std::string_view characters);
  bool Contains(char16_t c) const;

 private:
  std::bitset<256> set_;
};

// The digits 0 to 9, the letters a to z, ä, ö and ü.
const TGroupKeySet& GroupKeySet();

// The key of the group of a caption: its first character in lower case when
// keys holds it, else "Andere" (also for an empty caption).
std::u16string GroupKeyOf(std::u16string_view caption, const TGroupKeySet& keys);
// The caption of a group's folder: the key in upper case and "..": A..,
// 0.., Ä.., ANDERE..
std::u16string GroupCaption(std::u16string_view key);

}  // namespace av
