#pragma once

#include <Qt>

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

} // namespace module::search::keys
