#include "module/host/reportformfactory.h"

namespace module::host {

void installFailureHandler()
{
}

QDialog *createReportForm()
{
    return nullptr;
}

} // namespace module::host
