#pragma once

#include <QPointer>
#include <QStringList>

namespace module::data { class TDataModule_Library; }

// The module-wide objects, created hidden at library start-up, owned by the module's
// application object and freed by LibExit in creation order.
namespace module::host {

extern QPointer<module::data::TDataModule_Library> DataModule_Library;

// Library start-up: creates the module-wide objects and sets the short date format.
void startUp();
// Frees the module-wide objects in creation order.
void shutDown();
bool isStarted();

// The session parameter rows ("*BDE*" names) of the session, one line "name=value" per row in
// n_value order; the rows are deleted afterwards. The lines are kept apart as rows, never joined
// into one text and split again, so a value holding a line break or "=" stays that one value.
// A row whose name holds "=" could only ever be read as another name: it is left out.
QStringList GetParametrosSessao();

// The module-wide short date format.
QString shortDateFormat();

} // namespace module::host
