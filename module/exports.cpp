// The three functions the host program calls, with C linkage and stable names, and the
// library start-up that runs when the host loads the library.
#include "module/host/modulehost.h"
#include "module/host/modulesingletons.h"

#include <QApplication>

#define DRE_EXPORT extern "C" __attribute__((visibility("default")))

DRE_EXPORT void DBSync(void *first, void *handle, void *third)
{
    module::host::DBSync(first, handle, third);
}

DRE_EXPORT void Ex_F_RDemonstrativoResultadoExercicio(void *first, bool modal)
{
    module::host::Ex_F_RDemonstrativoResultadoExercicio(first, modal);
}

DRE_EXPORT void LibExit()
{
    module::host::LibExit();
}

namespace {
// Windows need the host's QApplication; a host that loads the library before creating one
// gets the module-wide objects at its first DBSync instead.
__attribute__((constructor)) void libraryStartUp()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        module::host::startUp();
}
}
