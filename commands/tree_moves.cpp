// The Tree window's cursor moves: the cursor row moves within the 17 rows, and at their edge
// the rows scroll under it.
#include "commands/command_context.h"
#include "commands/tree_command.h"
#include "screen/tones.h"

namespace kestrelon {
namespace {

constexpr int kPageUpMoves = 17;
constexpr int kPageDownMoves = 34;
constexpr int kPageDownBack = 16;

}  // namespace

void TreeUp(CommandContext& shell) {
    TreeState& tree = shell.tree;
    tree.treeAtTop = kFlagClear;
    if (tree.treeCursor == 0) {
        if (tree.treeSilent != kFlagSet) {
            tree.treeAtTop = kFlagSet;
            StandardTone(shell);
        }
        return;
    }
    if (tree.treeCursor == tree.treeTop) {
        --tree.treeCursor;
        --tree.treeTop;
        --tree.treeBottom;
        tree.treeScrolled = kFlagSet;
    } else {
        --tree.treeCursor;
        --tree.cursorRow;
    }
}

void TreeDown(CommandContext& shell) {
    TreeState& tree = shell.tree;
    tree.treeAtBottom = kFlagClear;
    if (tree.treeCursor == tree.TreeLast()) {
        tree.treeAtBottom = kFlagSet;
        StandardTone(shell);
        return;
    }
    if (tree.treeCursor == tree.treeBottom) {
        ++tree.treeCursor;
        ++tree.treeTop;
        ++tree.treeBottom;
        tree.treeScrolled = kFlagSet;
    } else {
        ++tree.treeCursor;
        ++tree.cursorRow;
    }
}

void TreePageUp(CommandContext& shell) {
    for (int i = 0; i < kPageUpMoves; ++i) {
        TreeUp(shell);
        if (shell.tree.treeAtTop == kFlagSet) {
            break;
        }
    }
}

void TreePageDown(CommandContext& shell) {
    for (int i = 0; i < kPageDownMoves; ++i) {
        TreeDown(shell);
        if (shell.tree.treeAtBottom == kFlagSet) {
            break;
        }
    }
    shell.tree.treeSilent = kFlagSet;
    for (int i = 0; i < kPageDownBack; ++i) {
        TreeUp(shell);
    }
    shell.tree.treeSilent = kFlagClear;
}

}  // namespace kestrelon
