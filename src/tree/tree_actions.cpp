/*
 * Maps the category tree's actions, new-folder positions, drop modes and modifier keys to
 * captions, attach modes, drop effects and dialog texts. It also decides which action the main
 * window allows for the selected node. Each function answers from its arguments alone.
 */
#include "tree/tree_actions.h"

#include <utility>

#include "tree/caption_text.h"

namespace av {

std::string ActionCaption(TreeAction action) {
  switch (action) {
    case TreeAction::kCopy:
      return "Kopieren";
    case TreeAction::kCut:
      return "Ausschneiden";
    case TreeAction::kPaste:
      return "Einf\xFCgen";
    case TreeAction::kDelete:
      return "L\xF6schen";
    case TreeAction::kNew:
      return "Neu";
    case TreeAction::kRename:
      return "Umbenennen";
  }
  // Reached only for a value outside the enum, which gets an empty caption.
  return {};
}

AttachMode AttachModeOf(NewNodePosition position) {
  switch (position) {
    case NewNodePosition::kBefore:
      return AttachMode::kInsertBefore;
    case NewNodePosition::kInto:
      return AttachMode::kAddChildLast;
    case NewNodePosition::kAfter:
      return AttachMode::kInsertAfter;
    case NewNodePosition::kIntoFirst:
      return AttachMode::kAddChildFirst;
  }
  // A position value outside the enum attaches after the selected node.
  return AttachMode::kInsertAfter;
}

namespace {

// The parts of a position text around the caption.
std::pair<std::u16string_view, std::u16string_view> PositionWords(NewNodePosition position) {
  switch (position) {
    case NewNodePosition::kBefore:
      return {u"Vor ", u" einf\u00FCgen"};
    case NewNodePosition::kInto:
      return {u"In ", u" einf\u00FCgen"};
    case NewNodePosition::kAfter:
      return {u"Nach ", u" einf\u00FCgen"};
    case NewNodePosition::kIntoFirst:
      // Only this position adds the "an 1. Stelle" suffix, which sets it apart from kInto's "In …
      // einfügen".
      return {u"In ", u" an 1. Stelle einf\u00FCgen"};
  }
  return {};
}

}  // namespace

std::u16string PositionMenuText(NewNodePosition position, std::u16string_view caption,
                                bool has_node) {
  // Without a selected node no menu line is shown, whatever the position.
  if (!has_node) return {};
  const auto [before, after] = PositionWords(position);
  return std::u16string(before) + u"<b>" + std::u16string(caption) + u"</b>" +
         std::u16string(after);
}

std::u16string PositionButtonText(NewNodePosition position, std::u16string_view caption,
                                  bool has_node) {
  if (!has_node) return {};
  const auto [before, after] = PositionWords(position);
  // Always marked as cut, short names too: the button stays one size.
  return std::u16string(before) + std::u16string(caption.substr(0, 10)) + u".." +
         std::u16string(after);
}

bool NameAccepted(std::u16string_view text) {
  // A name made only of blanks trims to empty and is refused.
  return !TrimCaption(text).empty();
}

AttachMode AttachModeOf(DropMode mode) {
  switch (mode) {
    case DropMode::kAbove:
      return AttachMode::kInsertBefore;
    case DropMode::kOnNode:
      return AttachMode::kAddChildLast;
    case DropMode::kBelow:
      return AttachMode::kInsertAfter;
  }
  // A mode value outside the enum drops onto the node, as a child.
  return AttachMode::kAddChildLast;
}

DropEffect DropEffectForKeys(bool ctrl, bool alt) {
  // Alt is tested first, so Ctrl+Alt links rather than copies.
  if (alt) return DropEffect::kLink;
  if (ctrl) return DropEffect::kCopy;
  return DropEffect::kMove;
}

bool MainWindowAllowsAction(const TreeNode* selected, TreeAction action) {
  // With no selection, every action is refused, even copy and paste.
  if (selected == nullptr) return false;
  switch (action) {
    case TreeAction::kCopy:
    case TreeAction::kCut:
    case TreeAction::kPaste:
    case TreeAction::kNew:
      return true;
    case TreeAction::kDelete:
      // A folder with children cannot be deleted, and a non-folder node can be neither deleted nor
      // renamed.
      return selected->Data.IsFolder() && !selected->HasChildren();
    case TreeAction::kRename:
      return selected->Data.IsFolder();
  }
  return false;
}

}  // namespace av
