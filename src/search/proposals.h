// The proposals a search box offers while the user types: the words of its
// store that begin with the typed text, in store order. The typed text is
// lower-cased (Windows-1252); of the word only the letters A to Z, Ä, Ö and Ü
// are lowered before comparing, so "kab" finds "KABELSCHUH", "Kabel" and
// "kabel", "äp" finds "Äpfel", but "ép" does not find "Épée".
//
// Pure functions over a store; the caller's thread (the main thread).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "search/word_store.h"

namespace av {

// A drop-down shows no more proposals than this.
inline constexpr std::size_t kMaxProposals = 1000;

// The word's byte as the proposal rule compares it: A-Z, Ä, Ö and Ü lowered,
// every other byte as it is.
unsigned char ProposalLower(unsigned char c);

// Whether word is proposed for the lower-cased text: its first
// lower_text.size() bytes, lowered by ProposalLower, equal lower_text.
bool IsProposal(std::string_view word, std::string_view lower_text);

// At most limit words of the store that are proposed for text (lower-cased
// here first), in ascending store order. An empty text gives none: the box
// closes its drop-down then.
std::vector<std::string> ProposeWords(const WordStore& store, std::string_view text,
                                      std::size_t limit = kMaxProposals);

}  // namespace av
