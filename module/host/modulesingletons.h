#pragma once

#include <QPointer>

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

// The session parameter rows ("*BDE*" names) of the session, as lines "name=value", each ended
// by CR LF; the rows are deleted afterwards.
QString GetParametrosSessao();

// The module-wide short date format.
QString shortDateFormat();

} // namespace module::host
