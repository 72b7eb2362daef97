#pragma once

class QDialog;

namespace module::host {

// Installs the module's failure handler as the application-wide one.
void installFailureHandler();
// A new income statement form owned by the module's application object, kept in the
// module-level reference; nullptr while the module has no report form.
QDialog *createReportForm();

} // namespace module::host
