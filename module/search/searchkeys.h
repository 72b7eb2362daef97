#pragma once

#include <Qt>

#include <functional>

// The keyboard of the single-pick search dialog. Its menu shortcuts take a key before the focused
// control sees it: Enter in the search text searches (its own menu), Enter anywhere else confirms,
// F3 searches while the search panel is offered, Esc cancels.
namespace module::search::keys {

enum class KeyAction {
    None,                // the control handles the key itself
    Search,              // run the search
    SearchThenFocusGrid, // run the search, then move the focus to the grid
    Ok,
    Cancel,
};

KeyAction keyAction(int key, Qt::KeyboardModifiers modifiers, bool inSearchText, bool wordSearch);

// The older dialogs bind Enter by where the focus is: anywhere in the search panel it searches
// and moves on to the grid, in the grid it confirms. TF_PesquisaGlobal2 takes F3 and Esc
// everywhere; TF_PesquisaGlobal only in its grid (its panel has no menu of those keys).
enum class LegacyDialog { PesquisaGlobal2, PesquisaGlobal };
KeyAction legacyKeyAction(LegacyDialog dialog, int key, Qt::KeyboardModifiers modifiers, bool inSearchPanel,
                          bool searchEnabled);

// What a dialog does for each action; run() calls the one the action names and says whether the
// key was taken (None leaves it to the focused control).
struct KeyHandlers
{
    std::function<void()> search;
    std::function<void()> searchThenFocusGrid;
    std::function<void()> ok;
    std::function<void()> cancel;
    bool run(KeyAction action) const;
};

} // namespace module::search::keys
