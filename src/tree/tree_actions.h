// The editing actions of the category tree, their permission bits and menu
// captions, the positions of a new folder and the drop modes, and the main
// window's rule for which action a node allows. Pure; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tree/virtual_tree.h"

namespace av {

// In menu order; the permission mask has one bit per action in this order.
enum class TreeAction { kCopy = 0, kCut = 1, kPaste = 2, kDelete = 3, kNew = 4, kRename = 5 };
inline constexpr int kTreeActionCount = 6;

using ActionMask = std::uint8_t;
inline constexpr ActionMask kAllActions = 63;
constexpr ActionMask ActionBit(TreeAction action) {
  return static_cast<ActionMask>(1u << static_cast<int>(action));
}

// "Kopieren", "Ausschneiden", "Einfügen", "Löschen", "Neu", "Umbenennen".
std::string ActionCaption(TreeAction action);

struct MenuItemState {
  std::string caption;  // the action's caption and OnCheckAction's suffix
  bool enabled = false;

  bool operator==(const MenuItemState&) const = default;
};

// Where the name dialog puts a new folder, relative to the selected node.
enum class NewNodePosition { kBefore = 0, kInto = 1, kAfter = 2, kIntoFirst = 3 };
AttachMode AttachModeOf(NewNodePosition position);

// The name dialog's texts for a selected node with caption X: the position
// menu ("Vor <b>X</b> einfügen" ...; empty without a selected node) and the
// OK button (the position's text without tags, X cut to 10 characters and
// ".."). has_node tells whether a node is selected.
std::u16string PositionMenuText(NewNodePosition position, std::u16string_view caption,
                                bool has_node);
std::u16string PositionButtonText(NewNodePosition position, std::u16string_view caption,
                                  bool has_node);
// The dialog answers OK only for a name that is not empty once trimmed.
bool NameAccepted(std::u16string_view text);

// Where dropped nodes go relative to the node under the mouse.
enum class DropMode { kAbove, kOnNode, kBelow };
AttachMode AttachModeOf(DropMode mode);

// Link behaves like copy.
enum class DropEffect { kMove, kCopy, kLink };
// Alt or Ctrl+Alt link, Ctrl copy, any other key (or none) move.
DropEffect DropEffectForKeys(bool ctrl, bool alt);

// The main window's answer to OnCheckAction: nothing without a selected
// node; copy, cut, paste and new always; delete only for a folder without
// children; rename only for a folder.
bool MainWindowAllowsAction(const TreeNode* selected, TreeAction action);

}  // namespace av
