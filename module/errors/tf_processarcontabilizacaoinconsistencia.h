#pragma once

#include "platform/dbreport/resultdatasource.h"
#include "module/forms/tf_single_form5.h"
#include "platform/db/query.h"
#include "platform/report/report.h"

#include <QPointer>
#include <QString>

class QLabel;
class QTableView;
class QToolButton;

namespace platform::db { class ResultModel; }

namespace module::errors {

// The accounting inconsistencies the server recorded for a failed online posting, in a grid and
// as a printable report. Only the failure handler opens it, for one failure.
class TF_ProcessarContabilizacaoInconsistencia : public module::forms::TF_Single_Form5
{
    Q_OBJECT
public:
    // Opens Q_Inconsistencia: a database error there makes the creation fail. Errors of the
    // creation handler go to the failure handler and the window is created all the same.
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget *parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    // The base's creation handling has run in its constructor; this computes the report's header
    // texts once, so every print of one showing reads the same.
    void FormCreate(QObject *Sender);
    void RelatorioBeforePrint(QObject *Sender);
    virtual void B_ImprimeClick(QObject *Sender);

    // Closes and opens Q_Inconsistencia again; grid and footer follow.
    void reabreInconsistencias();
    // The footer text of the company column ("Total:" and the row count).
    QString textoRodape() const;

    QWidget *ToolButton1 = nullptr;
    QToolButton *B_Imprime = nullptr;
    platform::db::Query Q_Inconsistencia;
    platform::db::ResultModel *DS_Inconsistencia = nullptr;
    QWidget *cxGrid1 = nullptr;
    QTableView *cxGrid1DBTableView1 = nullptr;
    QLabel *cxGrid1DBTableView1Footer = nullptr;
    platform::dbreport::ResultDataSource Q_Relatorio{&Q_Inconsistencia};
    platform::report::Report Relatorio;

    QString sEmpresaContabil;
    QString sPeriodoContabil;

private:
    void placeFooter();
};

// The listing of the failure being handled (component name F_ProcessarContabilizacaoInconsistencia).
extern QPointer<TF_ProcessarContabilizacaoInconsistencia> F_ProcessarContabilizacaoInconsistencia;

} // namespace module::errors
