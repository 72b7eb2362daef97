#pragma once

namespace module::reports::income_statement {

// What an output shows beyond the statement itself; nothing by default, so a statement written
// without options is the statement alone.
struct StatementOutputOptions
{
    bool charts = false; // the chart pages after the statement, the workbook's chart sheet
};

} // namespace module::reports::income_statement
