#include "search/proposals.h"

#include <array>

#include "common/code_page.h"

namespace av {
namespace {

constexpr unsigned char kUpperAUmlaut = 0xC4;  // Ä
constexpr unsigned char kUpperOUmlaut = 0xD6;  // Ö
constexpr unsigned char kUpperUUmlaut = 0xDC;  // Ü

// The proposed words could be found by walking the whole store, as the box
// once did; with hundreds of thousands of words that is a walk per
// keystroke. Instead the prefixes that can match are visited in byte order:
// at each position the bytes whose ProposalLower is the text's byte (at most
// two), each tried only when some word begins with the prefix so far. The
// words below one full prefix form one range of the store, and the ranges
// come in store order.
class ProposalSearch {
 public:
  ProposalSearch(const WordStore& store, std::string_view lower_text, std::size_t limit,
                 std::vector<std::string>& out)
      : store_(store), text_(lower_text), limit_(limit), out_(out) {
    for (int c = 0; c < 256; ++c) {
      const unsigned char lowered = ProposalLower(static_cast<unsigned char>(c));
      choices_[lowered][counts_[lowered]++] = static_cast<unsigned char>(c);
    }
  }

  void Run() {
    prefix_.reserve(text_.size());
    Visit(0);
  }

 private:
  bool Full() const { return out_.size() >= limit_; }

  void Visit(std::size_t position) {
    if (Full()) return;
    if (position == text_.size()) {
      for (auto it = store_.LowerBound(prefix_); it != store_.end() && !Full(); ++it) {
        if (it->compare(0, prefix_.size(), prefix_) != 0) break;
        out_.push_back(*it);
      }
      return;
    }
    const auto target = static_cast<unsigned char>(text_[position]);
    for (int k = 0; k < counts_[target] && !Full(); ++k) {
      prefix_.push_back(static_cast<char>(choices_[target][k]));
      const auto it = store_.LowerBound(prefix_);
      if (it != store_.end() && it->compare(0, prefix_.size(), prefix_) == 0) Visit(position + 1);
      prefix_.pop_back();
    }
  }

  const WordStore& store_;
  std::string_view text_;
  std::size_t limit_;
  std::vector<std::string>& out_;
  std::string prefix_;
  // For each byte of the lowered text the bytes of a word that match it,
  // ascending: none for A-Z, Ä, Ö, Ü (a word's are lowered, the text has
  // none), two for a-z, ä, ö, ü (the upper-case partner comes first), the
  // byte itself otherwise.
  std::array<std::array<unsigned char, 2>, 256> choices_{};
  std::array<int, 256> counts_{};
};

}  // namespace

unsigned char ProposalLower(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + ('a' - 'A'));
  if (c == kUpperAUmlaut || c == kUpperOUmlaut || c == kUpperUUmlaut) {
    return static_cast<unsigned char>(c + 0x20);
  }
  return c;
}

bool IsProposal(std::string_view word, std::string_view lower_text) {
  if (word.size() < lower_text.size()) return false;
  for (std::size_t i = 0; i < lower_text.size(); ++i) {
    if (ProposalLower(static_cast<unsigned char>(word[i])) !=
        static_cast<unsigned char>(lower_text[i])) {
      return false;
    }
  }
  return true;
}

std::vector<std::string> ProposeWords(const WordStore& store, std::string_view text,
                                      std::size_t limit) {
  std::vector<std::string> out;
  if (text.empty() || limit == 0) return out;
  const std::string lower = AnsiLowerCase(text);
  ProposalSearch(store, lower, limit, out).Run();
  return out;
}

}  // namespace av
