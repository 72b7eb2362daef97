#pragma once

// The server's accounting inconsistency records of the session: a failed online posting leaves
// its findings pending; recording publishes them for the listing, clearing removes them again.
namespace module::errors {

void gravaInconsistencia();
// Clears the pending findings and the published records of the session.
void zeraInconsistencia();

} // namespace module::errors
