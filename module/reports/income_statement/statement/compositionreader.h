#pragma once

// What a figure of a statement sums, read from the database the statement was read from: the
// documents behind a family/group figure, a line fed by the returns, settlements and adjustments,
// or an expense row; the lines a result is worked out from. No widgets: the batch front end, the
// preview and the tests read it alike.

#include "module/reports/income_statement/statement/composition.h"
#include "module/reports/income_statement/statement/dredatasets.h"
#include "module/reports/income_statement/statement/incomestatement.h"
#include "platform/app/failure.h"

namespace module::reports::income_statement {

// The statement has no such figure: a group, an account or a column it does not show. The
// message names what was asked for.
class ExplainTargetNotFound : public platform::app::Failure
{
public:
    using Failure::Failure;
};

// The rows read do not add up to the statement's figure, which happens when the database changed
// since the statement was read; the message gives both amounts. Never a list with a wrong total.
class CompositionMismatch : public platform::app::Failure
{
public:
    using Failure::Failure;
};

// The rows behind `target` in `statement`, which was read with `parametros` (the run's, as
// DreDatasets::run took them). The lists that come from the database are read on the shared
// session, after the run's companies and stock locations are staged again through `datasets`,
// with the statement's own parameters (the target's column's dates); the others come from the
// statement itself. The total is the statement's figure (0 where it shows none) and is checked
// against the rows, exactly: a difference throws CompositionMismatch. A target the statement does
// not show throws ExplainTargetNotFound; a failure of the server, its own failure.
Composition readComposition(DreDatasets &datasets, const DreParametros &parametros, const IncomeStatement &statement,
                            const ExplainTarget &target);

} // namespace module::reports::income_statement
