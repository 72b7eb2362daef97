/*
 * Maps a key press in a search dialog to an action, then runs the handler stored for that action.
 * Both mapping functions depend on their arguments alone, so the caller passes in the focus and
 * the enabled state as they are at the key press. The result of KeyHandlers::run says whether the
 * key was consumed, which an event filter can return.
 */
#include "module/search/searchkeys.h"

namespace module::search::keys {

KeyAction keyAction(int key, Qt::KeyboardModifiers modifiers, bool inSearchText, bool wordSearch)
{
    // The numeric keypad's Enter is the same key as Return; any other modifier makes another key.
    if ((modifiers & ~Qt::KeypadModifier) != Qt::NoModifier)
        return KeyAction::None;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return inSearchText ? KeyAction::SearchThenFocusGrid : KeyAction::Ok;
    case Qt::Key_F3:
        return wordSearch ? KeyAction::Search : KeyAction::None;
    case Qt::Key_Escape:
        return KeyAction::Cancel;
    default:
        return KeyAction::None;
    }
}

KeyAction legacyKeyAction(LegacyDialog dialog, int key, Qt::KeyboardModifiers modifiers, bool inSearchPanel,
                          bool searchEnabled)
{
    if ((modifiers & ~Qt::KeypadModifier) != Qt::NoModifier)
        return KeyAction::None;
    // Withholds F3 and Esc in the panel of PesquisaGlobal; Enter is unaffected and still searches
    // there.
    const bool panelKeysOnly = dialog == LegacyDialog::PesquisaGlobal && inSearchPanel;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return inSearchPanel ? KeyAction::SearchThenFocusGrid : KeyAction::Ok;
    case Qt::Key_F3:
        return searchEnabled && !panelKeysOnly ? KeyAction::Search : KeyAction::None;
    case Qt::Key_Escape:
        return panelKeysOnly ? KeyAction::None : KeyAction::Cancel;
    default:
        return KeyAction::None;
    }
}

bool KeyHandlers::run(KeyAction action) const
{
    const std::function<void()> *handler = nullptr;
    switch (action) {
    case KeyAction::None:
        return false;
    case KeyAction::Search:
        handler = &search;
        break;
    case KeyAction::SearchThenFocusGrid:
        handler = &searchThenFocusGrid;
        break;
    case KeyAction::Ok:
        handler = &ok;
        break;
    case KeyAction::Cancel:
        handler = &cancel;
        break;
    }
    // Calling an empty std::function would throw. An action without a handler still counts as
    // taken, so the focused control does not get the key.
    if (*handler)
        (*handler)();
    return true;
}

} // namespace module::search::keys
