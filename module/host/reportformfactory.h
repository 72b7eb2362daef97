#pragma once

class QDialog;

namespace module::host {

// Installs the module's failure handler as the application-wide one.
void installFailureHandler();
// A new income statement form owned by the module's application object, kept in the
// module-level reference.
QDialog *createReportForm();

} // namespace module::host
