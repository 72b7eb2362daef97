-- Demo data of the income statement, run by demo.sh with the row counts as psql variables.
-- pg_temp.r(i, salt) is a uniform number in [0, 1) drawn from row number i; every column takes its
-- own salt so that the columns do not move together.

-- The rows are consistent by construction (every reference is drawn from an existing range), so
-- the load skips the per-row foreign key triggers; that keeps scale 1 within a few minutes.
-- KORVA_DEMO_FK=1 keeps them, to check a change of this script.
\if :{?fk_checks}
\else
set session_replication_role = replica;
\endif
set synchronous_commit = off;
set client_min_messages = warning;
set work_mem = '256MB';

create function pg_temp.r(i bigint, salt integer) returns double precision
language sql immutable parallel safe as
$$ select (hashint8extended(i, salt) & 140737488355327)::double precision / 140737488355328 $$;

create function pg_temp.ri(i bigint, salt integer, n bigint) returns integer
language sql immutable parallel safe as
$$ select floor(pg_temp.r(i, salt) * n)::integer $$;

create function pg_temp.dia(i bigint, salt integer) returns date
language sql immutable parallel safe as
$$ select date '2026-01-01' + pg_temp.ri(i, salt, 365) $$;

truncate korva_fis.conta_contabil, korva_ger.objeto_custo, korva_mat.familia, korva_mat.fornecedor,
         korva_fin.cliente, korva_mat.categoria_nota_entrada, korva_nfe.nota_fiscal,
         korva_fin.especie_titulo, korva_fin.especie_cobranca, korva_fin.tipo_baixa,
         korva_fin.instrucao_cobranca, korva_fin.ocorrencia_pagar, korva_fin.especie_movimento,
         korva_fin.historico_bancario, korva_fin.conta_corrente, korva_mat.almoxarifado,
         korva_ger.param_balanco_empresa, korva.permissao_usuario_empresa, korva_fis.empresa
         cascade;

-- Companies; the sixth is not granted to the demo user.
insert into korva_fis.empresa (codigo_empresa, razao_social) values
    (1, 'Distribuidora Açaí do Norte Ltda'),
    (2, 'Comércio São João de Alimentos Ltda'),
    (3, 'Atacadão Paraná Distribuição S.A.'),
    (4, 'Logística Três Corações Ltda'),
    (5, 'Mercantil Guaraná & Cia. Ltda'),
    (6, 'Filial Maceió (uso restrito)');
insert into korva.permissao_usuario_empresa (usuario, codigo_empresa)
select 'korva', c from generate_series(1, 5) c;

-- Twenty stock locations, four per company; company 6 has one of its own.
insert into korva_mat.almoxarifado (codigo_almoxarifado, codigo_empresa, descricao)
select a, (a - 1) % 5 + 1,
       (array['Depósito Central', 'Loja Matriz', 'Centro de Distribuição', 'Câmara Fria'])[(a - 1) / 5 + 1]
       || ' ' || ((a - 1) % 5 + 1)
  from generate_series(1, 20) a;
insert into korva_mat.almoxarifado (codigo_almoxarifado, codigo_empresa, descricao) values (21, 6, 'Depósito Maceió');

insert into korva_ger.param_balanco_empresa (codigo_empresa, almoxarifados)
select c, string_agg(a::text, case when c = 2 then ', ' else ',' end order by a)
  from generate_series(1, 5) c
  join generate_series(1, 20) a on (a - 1) % 5 + 1 = c
 group by c;
insert into korva_ger.param_balanco_empresa values (6, '21');

-- Accounts: 57 suppliers (goods), 300 customers, expense and revenue accounts, transfers (1074)
-- and the loan accounts the expense statement leaves out.
insert into korva_fis.conta_contabil (conta, descricao) values
    (57, 'Fornecedores de mercadorias'), (300, 'Clientes a receber'),
    (1074, 'Transferências entre contas'), (49, 'Empréstimos bancários'), (362, 'Financiamentos'),
    (1021, 'Empréstimos de sócios'), (1006, 'Capital de giro'), (1008, 'Leasing'),
    (1061, 'Consórcios'), (128, 'Juros sobre empréstimos'), (1067, 'Mútuos'), (1071, 'Debêntures'),
    (1073, 'Conta garantida');
insert into korva_fis.conta_contabil (conta, descricao)
select 100 + k, d
  from unnest(array['Aluguéis', 'Energia elétrica', 'Água e esgoto', 'Telefonia e internet',
                    'Salários e ordenados', 'Encargos sociais', 'Fretes e carretos', 'Combustíveis',
                    'Manutenção de veículos', 'Material de escritório', 'Serviços de contabilidade',
                    'Propaganda e publicidade', 'Seguros', 'Tarifas bancárias', 'Vigilância',
                    'Limpeza e conservação', 'Informática', 'Viagens e estadias', 'Impostos e taxas',
                    'Despesas diversas']) with ordinality as x(d, k);
insert into korva_fis.conta_contabil (conta, descricao) values
    (201, 'Receitas financeiras'), (202, 'Aluguéis recebidos'), (203, 'Recuperação de despesas');

insert into korva_ger.objeto_custo (codigo_objeto_custo, descricao)
select k, d
  from unnest(array['Administração', 'Comercial', 'Logística', 'Armazém', 'Frota', 'Financeiro',
                    'Tecnologia', 'Recursos Humanos', 'Loja Centro', 'Loja Bairro', 'Televendas',
                    'Câmara Fria', 'Expedição', 'Compras', 'Diretoria']) with ordinality as x(d, k);

-- Families of goods, ten groups each.
insert into korva_mat.familia (codigo_familia, nome)
select (b - 1) * 4 + q, base || ' ' || qual
  from unnest(array['Bebidas', 'Laticínios', 'Grãos e cereais', 'Higiene pessoal', 'Limpeza',
                    'Massas', 'Conservas', 'Congelados', 'Açúcares e doces', 'Óleos e gorduras'])
       with ordinality as x(base, b)
 cross join unnest(array['nacionais', 'importados', 'orgânicos', 'atacado']) with ordinality as y(qual, q);
insert into korva_mat.grupo (codigo_familia, codigo_grupo, nome)
select f.codigo_familia, g, f.nome || ' - '
       || (array['linha básica', 'linha premium', 'embalagem econômica', 'embalagem família', 'granel',
                 'promoções', 'marca própria', 'sazonal', 'exportação', 'diversos'])[g]
  from korva_mat.familia f cross join generate_series(1, 10) g;

insert into korva_mat.material (codigo_material, descricao, codigo_familia, codigo_grupo, tipo_material,
                                aplicacao_direta, unidade)
select i, 'Material ' || i || ' (' || (array['caixa', 'fardo', 'pacote', 'garrafa', 'pote'])[pg_temp.ri(i, 3, 5) + 1] || ')',
       pg_temp.ri(i, 1, 40) + 1, pg_temp.ri(i, 2, 10) + 1,
       case when pg_temp.r(i, 4) < 0.92 then 'P' else 'C' end,
       case when pg_temp.r(i, 5) < 0.04 then 1 else 0 end,
       'KG'
  from generate_series(1, :n_mat) i;

-- Most materials are sold as one product, some as two, some are not sold at all.
insert into korva_ven.produto (codigo_material, descricao)
select i, 'Produto ' || i || '/' || k
  from generate_series(1, :n_mat) i cross join generate_series(1, 2) k
 where (k = 1 and pg_temp.r(i, 6) < 0.9) or (k = 2 and pg_temp.r(i, 7) < 0.1);

insert into korva_mat.conversao_unidade (codigo_material, unidade, fator)
select i, u, f
  from generate_series(1, :n_mat) i
 cross join (values ('CX', 12.0), ('FD', 6.5)) x(u, f);

-- Every material is stocked in every location; one balance per month end from December 2025.
insert into korva_mat.estoque (codigo_almoxarifado, codigo_material)
select a, i from generate_series(1, 20) a cross join generate_series(1, :n_mat) i;

insert into korva_mat.saldo_estoque (codigo_empresa, codigo_almoxarifado, codigo_material, data,
                                     quantidade, quantidade_estoque)
select (a - 1) % 5 + 1, a, i, (date '2026-01-01' + make_interval(months => k))::date - 1,
       q, round(q * 1.25, 4)
  from generate_series(1, 20) a
 cross join generate_series(1, :n_mat) i
 cross join generate_series(0, 12) k
 cross join lateral (select 5 + pg_temp.ri(i * 10007 + a * 101 + k, 11, 400) as q) x;

insert into korva_mat.custo_material (codigo_empresa, codigo_material, data, custo_medio)
select c, i, (date '2026-01-01' + make_interval(months => k))::date - 1,
       round(((4 + pg_temp.r(i, 12) * 90) * (1 + 0.01 * k + 0.02 * c))::numeric, 6)
  from generate_series(1, 5) c
 cross join generate_series(1, :n_mat) i
 cross join generate_series(0, 12) k;

-- Parties and reference data.
insert into korva_mat.fornecedor (codigo_fornecedor, nome)
select i, (array['Indústria', 'Cooperativa', 'Distribuidora', 'Importadora', 'Laticínios'])[pg_temp.ri(i, 13, 5) + 1]
          || ' ' || (array['São Bento', 'Boa Vista', 'Santa Luzia', 'Vale do Açu', 'Serra Azul', 'Irmãos Araújo'])[pg_temp.ri(i, 14, 6) + 1]
          || ' ' || i
  from generate_series(1, :n_forn) i;
insert into korva_fin.cliente (codigo_cliente, nome)
select i, (array['Mercado', 'Padaria', 'Supermercado', 'Mercearia', 'Restaurante', 'Lanchonete'])[pg_temp.ri(i, 15, 6) + 1]
          || ' ' || (array['Bom Preço', 'São José', 'Pão Quente', 'Estrela', 'Conceição', 'Família'])[pg_temp.ri(i, 16, 6) + 1]
          || ' ' || i
  from generate_series(1, :n_cli) i;

insert into korva_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao) values
    (1, 'Compra para revenda'), (2, 'Devolução de venda'), (3, 'Bonificação'), (4, 'Compra para consumo');
insert into korva_fin.especie_titulo (sequencial_especie_titulo, descricao) values
    (1, 'Duplicata'), (2, 'Nota promissória'), (3, 'Cheque'), (4, 'Cartão');
insert into korva_fin.especie_cobranca (id_especie_cobranca, descricao) values
    (1, 'Carteira'), (2, 'Cobrança simples'), (3, 'Cobrança caucionada'), (4, 'Desconto de duplicatas');
insert into korva_fin.tipo_baixa (codigo_tipo_baixa, descricao, tipo) values
    (1, 'Liquidação normal', 'V'), (2, 'Cancelamento', 'C'), (3, 'Devolução', 'D'), (4, 'Conversão', 'X');
insert into korva_fin.instrucao_cobranca (codigo_instrucao_cobranca, descricao, campo_modificacao, tipo_modificacao)
select k, 'Instrução ' || k, 'V', 'A' from generate_series(1, 40) k;
update korva_fin.instrucao_cobranca set descricao = 'Conceder abatimento', campo_modificacao = 'A', tipo_modificacao = 'A'
 where codigo_instrucao_cobranca = 4;
update korva_fin.instrucao_cobranca set descricao = 'Cancelar abatimento', campo_modificacao = 'A', tipo_modificacao = 'A'
 where codigo_instrucao_cobranca = 12;
update korva_fin.instrucao_cobranca set descricao = 'Abatimento por acordo comercial', campo_modificacao = 'A', tipo_modificacao = 'A'
 where codigo_instrucao_cobranca = 36;
update korva_fin.instrucao_cobranca set descricao = 'Prorrogar vencimento' where codigo_instrucao_cobranca = 6;
insert into korva_fin.ocorrencia_pagar (id_ocorrencia_pagar, descricao, atualiza_titulo, campo_modificacao, tipo_modificacao) values
    (1, 'Entrada confirmada', 0, null, null), (2, 'Prorrogação', 1, 'V', 'A'), (3, 'Protesto', 0, null, null),
    (4, 'Baixa por acordo', 0, null, null), (5, 'Abatimento', 1, 'A', 'S'), (6, 'Acréscimo', 1, 'A', 'A');
insert into korva_fin.especie_movimento (codigo_especie_movimento, descricao, tipo) values
    (1, 'Crédito', 'C'), (2, 'Débito', 'D'), (3, 'Transferência', 'T');
insert into korva_fin.historico_bancario (codigo_historico_bancario, descricao, transferencia, codigo_empenho) values
    (1, 'Depósito de cobrança', 0, 300), (2, 'Pagamento a fornecedor', 0, 57), (3, 'Transferência entre contas', 1, 1074);
insert into korva_fin.historico_bancario (codigo_historico_bancario, descricao, transferencia, codigo_empenho)
select 3 + k, 'Lançamento - ' || c.descricao, 0, c.conta
  from generate_series(1, 20) k join korva_fis.conta_contabil c on c.conta = 100 + k;
insert into korva_fin.historico_bancario (codigo_historico_bancario, descricao, transferencia, codigo_empenho)
select 23 + k, 'Crédito - ' || c.descricao, 0, c.conta
  from generate_series(1, 3) k join korva_fis.conta_contabil c on c.conta = 200 + k;
insert into korva_fin.historico_bancario (codigo_historico_bancario, descricao, transferencia, codigo_empenho) values
    (27, 'Resgate de aplicação', 1, 201), (28, 'Transferência sem conta', 0, 1074);

-- Sixteen current accounts per company; 66 and 76 are the profit and loss accounts of company 1.
insert into korva_fin.conta_corrente (sequencial_conta_corrente, codigo_empresa, descricao)
select k, (k - 1) % 5 + 1,
       case when k in (66, 76) then 'Resultado do exercício ' || k
            else (array['Banco do Brasil', 'Caixa Econômica', 'Itaú', 'Bradesco', 'Santander', 'Sicredi'])[k % 6 + 1]
                 || ' c/c ' || (10000 + k * 37) end
  from generate_series(1, 80) k;

-- Bank movements: deposits of receipts (R), payments (P) and the rest (M).
insert into korva_fin.movimento_bancario (sequencial_movimento_bancario, sequencial_conta_corrente,
        codigo_especie_movimento, codigo_historico, codigo_empenho, codigo_objeto_custo, origem, data, valor)
select k, (k - 1) % 5 + 1 + 5 * pg_temp.ri(k, 21, 12), 1, 1, null, null, 'R', pg_temp.dia(k, 22),
       round((200 + pg_temp.r(k, 23) * 8000)::numeric, 2)
  from generate_series(1, :n_mova) k;
insert into korva_fin.movimento_bancario (sequencial_movimento_bancario, sequencial_conta_corrente,
        codigo_especie_movimento, codigo_historico, codigo_empenho, codigo_objeto_custo, origem, data, valor)
select :n_mova + k, (k - 1) % 5 + 1 + 5 * pg_temp.ri(k, 24, 12), 2, 2, null, null, 'P', pg_temp.dia(k, 25),
       round((200 + pg_temp.r(k, 26) * 8000)::numeric, 2)
  from generate_series(1, :n_movb) k;
insert into korva_fin.movimento_bancario (sequencial_movimento_bancario, sequencial_conta_corrente,
        codigo_especie_movimento, codigo_historico, codigo_empenho, codigo_objeto_custo, origem, data, valor)
select :n_mova + :n_movb + k,
       pg_temp.ri(k, 27, 80) + 1,
       case when h > 23 and h < 27 then 1 when pg_temp.r(k, 28) < 0.03 then 3 when pg_temp.r(k, 29) < 0.25 then 1 else 2 end,
       h,
       case when pg_temp.r(k, 31) < 0.5 then null
            when pg_temp.r(k, 32) < 0.02 then 1074
            else 101 + pg_temp.ri(k, 33, 20) end,
       case when pg_temp.r(k, 34) < 0.7 then pg_temp.ri(k, 35, 15) + 1 end,
       case when pg_temp.r(k, 36) < 0.95 then 'M' else 'T' end,
       pg_temp.dia(k, 37),
       round((50 + pg_temp.r(k, 38) * 12000)::numeric, 2)
  from generate_series(1, :n_movc) k
 cross join lateral (select case when pg_temp.r(k, 30) < 0.04 then 3
                                 when pg_temp.r(k, 30) < 0.06 then 27 + pg_temp.ri(k, 39, 2)
                                 else 4 + pg_temp.ri(k, 40, 23) end as h) x;

-- Credits of unknown payers on credit movements: the most are later identified against receipts.
insert into korva_fin.credito_indefinido (id_credito_indefinido, sequencial_movimento_bancario, tipo, valor)
select row_number() over (order by m.sequencial_movimento_bancario), m.sequencial_movimento_bancario,
       (array['A', 'I', 'I', 'X'])[pg_temp.ri(m.sequencial_movimento_bancario, 41, 4) + 1],
       m.valor - round((pg_temp.r(m.sequencial_movimento_bancario, 42) * 5)::numeric, 2)
  from korva_fin.movimento_bancario m
 where m.origem = 'M' and m.codigo_especie_movimento = 1
   and pg_temp.r(m.sequencial_movimento_bancario, 43) < 0.3;

-- Entry notes with items; a note's total is the sum of its items.
insert into korva_mat.nota_entrada (sequencial_nota_entrada, sequencial_categoria_entrada, codigo_empresa,
        codigo_fornecedor, numero_nota, situacao, data_entrada, valor_total)
select n,
       case when pg_temp.r(n, 51) < 0.015 then null
            when pg_temp.r(n, 52) < 0.03 then 2
            when pg_temp.r(n, 53) < 0.05 then 3 else 1 end,
       pg_temp.ri(n, 54, 5) + 1, pg_temp.ri(n, 55, :n_forn) + 1, 100000 + n,
       case when pg_temp.r(n, 56) < 0.95 then 'F' else 'A' end,
       pg_temp.dia(n, 57), 0
  from generate_series(1, :n_ne) n;
insert into korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material, quantidade,
        unidade_entrada, valor_mercadoria, valor_ipi, valor_icms_st, valor_frete, despesas_acessorias, desconto_nota)
select k, (k - 1) % :n_ne + 1, pg_temp.ri(k, 61, :n_mat) + 1, q,
       (array['UN', 'CX', 'FD'])[pg_temp.ri(k, 62, 3) + 1],
       v,
       case when pg_temp.r(k, 63) < 0.6 then round(v * 0.05, 2) end,
       case when pg_temp.r(k, 64) < 0.3 then round(v * 0.08, 2) else 0 end,
       round(v * 0.02, 2),
       case when pg_temp.r(k, 65) < 0.1 then round(v * 0.01, 2) end,
       case when pg_temp.r(k, 66) < 0.2 then round(v * 0.03, 2) else 0 end
  from generate_series(1, :n_ie) k
 cross join lateral (select (1 + pg_temp.ri(k, 67, 120))::numeric as q) x
 cross join lateral (select round(q * (3 + pg_temp.r(k, 68) * 60)::numeric, 2) as v) y;
update korva_mat.nota_entrada n
   set valor_total = s.total
  from (select i.sequencial_nota_entrada,
               sum(coalesce(i.valor_mercadoria, 0) + coalesce(i.valor_ipi, 0) + coalesce(i.valor_icms_st, 0)
                   + coalesce(i.valor_frete, 0) + coalesce(i.despesas_acessorias, 0) - coalesce(i.desconto_nota, 0)) as total
          from korva_mat.item_entrada i group by i.sequencial_nota_entrada) s
 where s.sequencial_nota_entrada = n.sequencial_nota_entrada;

-- Payable titles: one per entry note (every fifth note has a second instalment), expense titles
-- and supplier advances.
insert into korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_fornecedor, sequencial_nota_entrada,
        origem, data_emissao, data_vencimento, valor)
select n.sequencial_nota_entrada, n.codigo_empresa, n.codigo_fornecedor, n.sequencial_nota_entrada, 'N',
       n.data_entrada, n.data_entrada + 28,
       case when n.sequencial_nota_entrada % 5 = 0 then round(n.valor_total * 0.6, 2) else n.valor_total end
  from korva_mat.nota_entrada n;
insert into korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_fornecedor, sequencial_nota_entrada,
        origem, data_emissao, data_vencimento, valor)
select :n_ne + n.sequencial_nota_entrada / 5, n.codigo_empresa, n.codigo_fornecedor, n.sequencial_nota_entrada, 'N',
       n.data_entrada, n.data_entrada + 56, n.valor_total - round(n.valor_total * 0.6, 2)
  from korva_mat.nota_entrada n
 where n.sequencial_nota_entrada % 5 = 0;
insert into korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_fornecedor, sequencial_nota_entrada,
        origem, data_emissao, data_vencimento, valor)
select :n_ne + :n_ne / 5 + k, pg_temp.ri(k, 71, 5) + 1, pg_temp.ri(k, 72, :n_forn) + 1, null,
       case when k > :n_tpd then 'A' else 'D' end,
       pg_temp.dia(k, 73), pg_temp.dia(k, 73) + 30,
       round((80 + pg_temp.r(k, 74) * 6000)::numeric, 2)
  from generate_series(1, :n_tpd + :n_adv) k;

-- Allocations: note titles mostly to account 57, some partly or wholly to expense accounts;
-- expense titles to expense accounts and cost objects, a few to loan accounts.
insert into korva_fin.custo_titulo_pagar (sequencial_titulo_pagar, codigo_empenho, codigo_objeto_custo, valor)
select t.sequencial_titulo_pagar, a.conta, a.objeto, a.valor
  from korva_fin.titulo_pagar t
 cross join lateral (
        select case when t.origem = 'N' and pg_temp.r(t.sequencial_titulo_pagar, 81) < 0.97 then 57
                    when t.origem = 'A' and pg_temp.r(t.sequencial_titulo_pagar, 81) < 0.5 then 57
                    when t.origem = 'D' and pg_temp.r(t.sequencial_titulo_pagar, 82) < 0.04 then 49
                    else 101 + pg_temp.ri(t.sequencial_titulo_pagar, 83, 20) end as conta,
               case when t.origem <> 'N' and pg_temp.r(t.sequencial_titulo_pagar, 84) < 0.8
                    then pg_temp.ri(t.sequencial_titulo_pagar, 85, 15) + 1 end as objeto,
               case when pg_temp.r(t.sequencial_titulo_pagar, 86) < 0.4 then round(t.valor * 0.7, 2) else t.valor end as valor
        union all
        select 101 + pg_temp.ri(t.sequencial_titulo_pagar, 87, 20),
               case when pg_temp.r(t.sequencial_titulo_pagar, 88) < 0.8 then pg_temp.ri(t.sequencial_titulo_pagar, 89, 15) + 1 end,
               t.valor - round(t.valor * 0.7, 2)
         where pg_temp.r(t.sequencial_titulo_pagar, 86) < 0.4) a;

-- Payments of payable titles, two per payment movement of the same company.
insert into korva_fin.pagamento_titulo (sequencial_titulo_pagar, codigo_tipo_baixa, sequencial_movimento_bancario,
        data, valor_liquido, desconto1, desconto2, acrescimo1, acrescimo2)
select t.sequencial_titulo_pagar, 1, m.sequencial_movimento_bancario, m.data,
       t.valor - d1 + a1, d1, case when pg_temp.r(t.sequencial_titulo_pagar, 91) < 0.05 then null else 0 end,
       a1, 0
  from korva_fin.titulo_pagar t
 cross join lateral (select case when pg_temp.r(t.sequencial_titulo_pagar, 92) < 0.3
                                 then round(t.valor * 0.02, 2) else 0 end as d1,
                            case when pg_temp.r(t.sequencial_titulo_pagar, 93) < 0.15
                                 then round(t.valor * 0.01, 2) else 0 end as a1) x
  join korva_fin.movimento_bancario m
    on m.sequencial_movimento_bancario = :n_mova + t.codigo_empresa
                                         + 5 * pg_temp.ri(t.sequencial_titulo_pagar, 94, :n_movb / 5)
 where pg_temp.r(t.sequencial_titulo_pagar, 95) < 0.97;

insert into korva_fin.adiantamento_fornecedor (sequencial_titulo_pagar)
select t.sequencial_titulo_pagar from korva_fin.titulo_pagar t where t.origem = 'A';

-- Every tenth entry note was paid partly with a supplier advance of the same company.
insert into korva_mat.vencimentos_nota (sequencial_nota_entrada, sequencial_titulo_pagar, data_vencimento, valor_pago)
select n.sequencial_nota_entrada, a.sequencial_titulo_pagar, n.data_entrada + 28, round(n.valor_total * 0.3, 2)
  from korva_mat.nota_entrada n
  join lateral (select t.sequencial_titulo_pagar
                  from korva_fin.titulo_pagar t
                 where t.origem = 'A' and t.codigo_empresa = n.codigo_empresa
                 order by abs(hashint8extended(t.sequencial_titulo_pagar + n.sequencial_nota_entrada * 7919, 96))
                 limit 1) a on true
 where n.sequencial_nota_entrada % 10 = 3;

insert into korva_fin.pagamento_fatura (id_pagamento_fatura, sequencial_titulo_pagar, codigo_tipo_baixa, data, valor_bruto)
select k, t, (array[2, 2, 3, 1, 4])[pg_temp.ri(k, 101, 5) + 1], pg_temp.dia(k, 102),
       round((20 + pg_temp.r(k, 103) * 900)::numeric, 2)
  from generate_series(1, :n_pf) k
 cross join lateral (select pg_temp.ri(k, 104, :n_ne) + 1 as t) x;

insert into korva_fin.historico_ocorrencia (sequencial_titulo_pagar, id_ocorrencia_pagar, data, complemento)
select pg_temp.ri(k, 111, :n_ne) + 1, case when pg_temp.r(k, 112) < 0.6 then 5 else 6 end, pg_temp.dia(k, 113),
       replace(to_char(round((5 + pg_temp.r(k, 114) * 300)::numeric, 2), 'FM999990.00'), '.', ',')
  from generate_series(1, :n_ho) k;

-- Outgoing notes: one per receivable title. Notes of sales titles (F, O) are linked to their
-- title; the notes of the other titles are purchase returns to suppliers.
insert into korva_nfe.nota_fiscal (id_nota_fiscal, chave_acesso)
select k, lpad((35260000000000 + k)::text, 44, '0') from generate_series(1, :n_tr) k;
insert into korva_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_cliente, id_especie_cobranca,
        sequencial_especie_titulo, codigo_empenho, origem, data_emissao, data_vencimento, valor)
select k, pg_temp.ri(k, 121, 5) + 1, pg_temp.ri(k, 122, :n_cli) + 1,
       case when pg_temp.r(k, 123) < 0.005 then null else pg_temp.ri(k, 124, 4) + 1 end,
       pg_temp.ri(k, 125, 4) + 1, 300,
       case when o < 0.85 then 'F' when o < 0.90 then 'O' when o < 0.95 then 'D' else 'T' end,
       pg_temp.dia(k, 126), pg_temp.dia(k, 126) + 30,
       round((30 + pg_temp.r(k, 127) * 3000)::numeric, 2)
  from generate_series(1, :n_tr) k
 cross join lateral (select pg_temp.r(k, 128) as o) x;
insert into korva_mat.nota_saida (sequencial_nota_saida, id_nota_fiscal, codigo_empresa, codigo_fornecedor, nota_saida,
        situacao, data_emissao, valor_total)
select t.sequencial_titulo_receber, t.sequencial_titulo_receber, t.codigo_empresa,
       case when t.origem in ('D', 'T') then pg_temp.ri(t.sequencial_titulo_receber, 131, :n_forn) + 1 end,
       case when pg_temp.r(t.sequencial_titulo_receber, 132) < 0.02 then null else 500000 + t.sequencial_titulo_receber end,
       case when pg_temp.r(t.sequencial_titulo_receber, 133) < 0.97 then 'I' else 'C' end,
       t.data_emissao, 0
  from korva_fin.titulo_receber t;
insert into korva_nfe.item_nota (id_item_nota, id_nota_fiscal, codigo_material, quantidade_volumes, quantidade, total_item)
select k, (k - 1) % :n_tr + 1,
       case when pg_temp.r(k, 141) < 0.005 then null else pg_temp.ri(k, 142, :n_mat) + 1 end,
       v, v * 12, round(v * (20 + pg_temp.r(k, 143) * 200)::numeric, 2)
  from generate_series(1, :n_in) k
 cross join lateral (select (1 + pg_temp.ri(k, 144, 30))::numeric as v) x;
update korva_mat.nota_saida ns
   set valor_total = s.total
  from (select i.id_nota_fiscal, sum(i.total_item) as total from korva_nfe.item_nota i group by i.id_nota_fiscal) s
 where s.id_nota_fiscal = ns.id_nota_fiscal;
update korva_fin.titulo_receber t
   set valor = ns.valor_total
  from korva_mat.nota_saida ns
 where ns.sequencial_nota_saida = t.sequencial_titulo_receber and t.origem in ('F', 'O');
-- One sales title in a hundred has no note (a loose title).
insert into korva_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_nota_saida)
select t.sequencial_titulo_receber, t.sequencial_titulo_receber
  from korva_fin.titulo_receber t
 where t.origem in ('F', 'O') and pg_temp.r(t.sequencial_titulo_receber, 134) >= 0.01;
insert into korva_mat.nota_devolucao (sequencial_nota_saida)
select t.sequencial_titulo_receber
  from korva_fin.titulo_receber t
 where t.origem in ('D', 'T') and pg_temp.r(t.sequencial_titulo_receber, 135) < 0.6;
insert into korva_mat.nota_devolucao_abatimento (id_nota_devolucao, id_pagamento_fatura)
select (select min(d.id_nota_devolucao) from korva_mat.nota_devolucao d), pf.id_pagamento_fatura
  from korva_fin.pagamento_fatura pf
 where pf.codigo_tipo_baixa = 3 and pg_temp.r(pf.id_pagamento_fatura, 136) < 0.7;

-- Receipts of receivable titles, deposited in a movement of the title's company; some were
-- first received as unknown credits and identified later.
insert into korva_fin.recebimento_titulo (id_recebimento_titulo, sequencial_titulo_receber, codigo_tipo_baixa,
        sequencial_movimento_bancario, data, valor_liquido, desconto1, desconto2, acrescimo1, acrescimo2)
select k, t.sequencial_titulo_receber, 1,
       t.codigo_empresa + 5 * pg_temp.ri(k, 151, :n_mova / 5),
       least(t.data_emissao + 20 + pg_temp.ri(k, 152, 30), date '2026-12-31'),
       t.valor - d1 + a1, d1,
       case when pg_temp.r(k, 153) < 0.05 then null else 0 end,
       a1, case when pg_temp.r(k, 154) < 0.1 then round(a1 * 0.2, 2) else 0 end
  from generate_series(1, :n_rec) k
  join korva_fin.titulo_receber t on t.sequencial_titulo_receber = (k - 1) % :n_tr + 1
 cross join lateral (select case when pg_temp.r(k, 155) < 0.3 then round(t.valor * 0.03, 2) else 0 end as d1,
                            case when pg_temp.r(k, 156) < 0.2 then round(t.valor * 0.015, 2) else 0 end as a1) x;
insert into korva_fin.credito_identificado (id_credito_indefinido, id_recebimento_titulo)
select pg_temp.ri(r.id_recebimento_titulo, 161, (select count(*) from korva_fin.credito_indefinido)) + 1,
       r.id_recebimento_titulo
  from korva_fin.recebimento_titulo r
 where pg_temp.r(r.id_recebimento_titulo, 162) < 0.03;

insert into korva_fin.recebimento_fatura (sequencial_titulo_receber, codigo_tipo_baixa, data, valor_bruto)
select pg_temp.ri(k, 171, :n_tr) + 1, (array[2, 2, 3, 1])[pg_temp.ri(k, 172, 4) + 1], pg_temp.dia(k, 173),
       round((10 + pg_temp.r(k, 174) * 500)::numeric, 2)
  from generate_series(1, :n_rf) k;

insert into korva_fin.instrucao_titulo (sequencial_titulo_receber, codigo_instrucao_cobranca, data, complemento)
select pg_temp.ri(k, 181, :n_tr) + 1, (array[4, 4, 4, 36, 36, 12, 6, 6, 6, 6])[pg_temp.ri(k, 182, 10) + 1],
       pg_temp.dia(k, 183),
       replace(to_char(round((2 + pg_temp.r(k, 184) * 150)::numeric, 2), 'FM999990.00'), '.', ',')
  from generate_series(1, :n_it) k;

-- Sales returns: goods taken back on entry notes of the returns category; one note in ten was
-- returned by two customers.
insert into korva_ven.boletim_ocorrencia_dev (sequencial_nota_entrada, codigo_cliente)
select n, pg_temp.ri(k * 10 + c, 191, :n_cli) + 1
  from generate_series(1, :n_bo) k
 cross join lateral (select pg_temp.ri(k, 192, :n_ne) + 1 as n) x
 cross join generate_series(1, 2) c
 where c = 1 or pg_temp.r(k, 193) < 0.1;

-- Later inserts with default keys continue after the demo rows.
do $$
declare
    r record;
    m bigint;
begin
    for r in select c.table_schema, c.table_name, c.column_name
               from information_schema.columns c
              where c.is_identity = 'YES'
                and c.table_schema in ('korva_fis', 'korva_mat', 'korva_fin', 'korva_ven', 'korva_nfe', 'korva_ger')
    loop
        execute format('select max(%I) from %I.%I', r.column_name, r.table_schema, r.table_name) into m;
        if m is not null then
            perform setval(pg_get_serial_sequence(format('%I.%I', r.table_schema, r.table_name), r.column_name), m);
        end if;
    end loop;
end $$;

reset session_replication_role;
vacuum (analyze);
