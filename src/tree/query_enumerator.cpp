#include "tree/query_enumerator.h"

#include <algorithm>

#include "common/code_page.h"

namespace av {
namespace {

// The name without its extension; a "." before the last "/" or "\" belongs
// to the name (a decoded category name may hold both).
std::string_view WithoutExtension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return name;
  const std::size_t separator = name.find_first_of("/\\", dot);
  return separator == std::string_view::npos ? name.substr(0, dot) : name;
}

}  // namespace

TQueryFileEnumerator::TQueryFileEnumerator(std::string category_folder, const StringList& list)
    : TCustomQueryEnumerator(std::move(category_folder)) {
  // (key, name) of every distinct name; a key that comes with two names is
  // shared.
  std::vector<std::pair<std::string, std::string>> names;
  names.reserve(list.size());
  for (const std::string& path : list) {
    std::string name = RelativeName(path);
    names.emplace_back(AnsiLowerCase(name), std::move(name));
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  for (std::size_t i = 1; i < names.size(); ++i) {
    if (names[i].first == names[i - 1].first) shared_keys_.insert(names[i].first);
  }
}

std::string TQueryFileEnumerator::RelativeName(std::string_view path) const {
  const std::string& folder = CategoryFolder();
  if (!folder.empty() && path.size() >= folder.size() &&
      AnsiSameText(path.substr(0, folder.size()), folder)) {
    return std::string(path.substr(folder.size()));
  }
  return std::string(path);
}

void TQueryFileEnumerator::SetKey(std::string_view path) {
  matches_.clear();
  exact_ = RelativeName(path);
  key_ = AnsiLowerCase(exact_);
  ambiguous_ = !shared_keys_.empty() && shared_keys_.count(key_) != 0;
}

std::vector<std::string> TQueryFileEnumerator::CandidateUids() const {
  if (exact_ == key_) return {key_};
  return {key_, exact_};
}

bool TQueryFileEnumerator::Match(TreeNode& node) {
  const TNodeData& data = node.Data;
  bool hit;
  if (!ambiguous_) {
    // A node made while another file shared the key carries the exact name.
    hit = data.Uid == key_ || (data.Uid == exact_ && !data.IsFolder());
  } else if (data.Uid == exact_ && exact_ != key_) {
    hit = true;  // no other file has this exact name
  } else {
    hit = data.Uid == key_ && RelativeName(data.Query) == exact_;
  }
  if (hit) matches_.push_back(&node);
  return hit;
}

void TQueryFileEnumerator::FillNodeData(std::size_t index, const StringList& list,
                                        TNodeData& data) {
  SetKey(list[index]);
  data.Caption = AnsiToUtf16(WithoutExtension(exact_));
  if (data.Caption.empty()) {
    data.Caption = AnsiToUtf16("Unbekannt[" + std::to_string(index) + "]");
  }
  data.Uid = NewUid();
  data.Query = list[index];
}

}  // namespace av
