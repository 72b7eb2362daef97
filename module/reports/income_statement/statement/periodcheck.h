#pragma once

#include <QDate>
#include <QString>

namespace module::reports::income_statement {

// Why a period cannot be reported on, in the words the form and dre show; empty when it can.
// A period that starts after it ends would take the closing stock before the opening one and
// find no movement between them: a statement of zero sales and a meaningless result.
QString periodError(QDate from, QDate to);

} // namespace module::reports::income_statement
