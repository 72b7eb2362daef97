#include "module/host/reportformfactory.h"

#include "module/errors/tf_erro.h"

namespace module::host {

void installFailureHandler()
{
    module::errors::installAsFailureHandler(module::errors::F_Erro);
}

QDialog *createReportForm()
{
    return nullptr;
}

} // namespace module::host
