#pragma once
// Small income statement fixtures shared by the layout and form tests: company 1 with one stock
// location, and one month of figures that every part of the statement shows.
#include "module/data/tdatamodule_library.h"
#include "platform/db/connection.h"
#include "tests/support/testdatabase.h"

#include <QVariant>

namespace tests::statement {

// The module's own connection to the test database, prepared as the module prepares every
// session it opens (role check, national settings, company 1).
inline void connectAsModule(platform::db::Connection &connection, const tests::TestDatabase &db)
{
    connection.setOwnConnectionInfo(db.conninfo());
    connection.setAfterConnect([](platform::db::Connection &c) {
        module::data::prepareSuiteSession(c, qEnvironmentVariable("KORVA_ROLE_PASSWORD"), 1);
    });
}

// Company 1 with one stock location; the accounts and movement kinds the expense rows use.
inline void baseFixture(const tests::TestDatabase &db)
{
    db.admin("insert into korva_fis.empresa (codigo_empresa, razao_social) values (1, 'Empresa Um Ltda'), (2, 'Empresa Dois Ltda')");
    db.admin("insert into korva.permissao_usuario_empresa values ('korva', 1), ('korva', 2)");
    db.admin("insert into korva_ger.param_balanco_empresa values (1, '1')");
    db.admin("insert into korva_mat.almoxarifado (codigo_almoxarifado, codigo_empresa) values (1, 1)");
    db.admin("insert into korva_fin.especie_movimento (codigo_especie_movimento, tipo) values (1, 'C'), (2, 'D')");
    db.admin("insert into korva_fin.historico_bancario (codigo_historico_bancario, transferencia) values (1, 0)");
    db.admin("insert into korva_fin.conta_corrente (sequencial_conta_corrente, codigo_empresa) values (1, 1)");
    db.admin("insert into korva_ger.objeto_custo values (1, 'Administração')");
}

inline void movement(const tests::TestDatabase &db, int conta, bool credito, const QVariant &objeto, double valor)
{
    db.admin("insert into korva_fin.movimento_bancario (sequencial_conta_corrente, codigo_especie_movimento,"
             " codigo_historico, codigo_empenho, codigo_objeto_custo, origem, data, valor)"
             " values (1, ?, 1, ?, ?, 'M', '2026-03-05', ?)",
             {credito ? 1 : 2, conta, objeto, valor});
}

// One group in stock (opening and closing 1234,5 units, 10 in the stock unit, worth 20,00), one
// sale without a note (1.000,00), expenses of 300 and 50 on cost object 1 and a credit of 100
// without cost object: total -250,00, net profit 750,00, 75 % of sales.
inline void smallFixture(const tests::TestDatabase &db)
{
    baseFixture(db);
    db.admin("insert into korva_mat.familia (codigo_familia, nome) values (1, 'Bebidas')");
    db.admin("insert into korva_mat.grupo values (1, 1, 'Bebidas - lata')");
    db.admin("insert into korva_mat.material (codigo_material, codigo_familia, codigo_grupo, tipo_material, aplicacao_direta)"
             " values (1, 1, 1, 'P', 0)");
    db.admin("insert into korva_mat.estoque values (1, 1)");
    db.admin("insert into korva_mat.saldo_estoque values (1, 1, 1, '2026-02-15', 1234.5, 10)");
    db.admin("insert into korva_mat.custo_material values (1, 1, '2026-01-01', 2)");
    db.admin("insert into korva_fin.titulo_receber (codigo_empresa, origem, data_emissao, valor) values (1, 'F', '2026-03-10', 1000)");
    db.admin("insert into korva_fis.conta_contabil (conta, descricao) values (101, 'Aluguéis'), (102, 'Energia elétrica'),"
             " (201, 'Receitas financeiras'), (202, 'Aluguéis recebidos')");
    movement(db, 101, false, 1, 300);
    movement(db, 102, false, 1, 50);
    movement(db, 201, true, QVariant(), 100);
}

// Ends the session of the statement that reads the company logo, as a server ending it just then
// would (the statements of the run itself never call the function it redefines).
inline void endSessionWhenTheLogoIsRead(const tests::TestDatabase &db)
{
    db.admin("create or replace function korva.pkg_korva_get_empresa() returns integer"
             " language plpgsql stable security definer set search_path = pg_catalog as $$"
             " begin"
             "   if current_query() ilike '%logotipo%' then"
             "     perform pg_terminate_backend(pg_backend_pid());"
             "     perform pg_sleep(5);"
             "   end if;"
             "   return nullif(current_setting('korva.empresa', true), '')::integer;"
             " end $$");
}

} // namespace tests::statement
