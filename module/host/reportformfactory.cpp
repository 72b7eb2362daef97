/*
 * Connects the module's error form to failure handling and builds the income statement form on
 * request.
 */
#include "module/host/reportformfactory.h"

#include "module/errors/tf_erro.h"
#include "module/reports/income_statement/windows/tf_rdemonstrativoresultadoexercicio.h"
#include "platform/app/moduleapplication.h"

namespace module::host {

void installFailureHandler()
{
    // startUp fills F_Erro, so it has to run before this.
    module::errors::installAsFailureHandler(module::errors::F_Erro);
}

QDialog *createReportForm()
{
    using module::reports::income_statement::TF_RDemonstrativoResultadoExercicio;
    using module::reports::income_statement::F_RDemonstrativoResultadoExercicio;
    auto &app = platform::app::ModuleApplication::instance();
    app.mainWindow();
    // Another call builds another form and points the reference at the newest one.
    F_RDemonstrativoResultadoExercicio = app.own(new TF_RDemonstrativoResultadoExercicio);
    return F_RDemonstrativoResultadoExercicio.data();
}

} // namespace module::host
