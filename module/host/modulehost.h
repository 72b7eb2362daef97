#pragma once

#include "module/host/sessionrows.h"

#include <QDateTime>

#include <functional>

// What the three exported functions do; the C entry points in module/exports.cpp call these.
namespace module::host {

// Adopts the host's database handle, takes over the session parameter rows and sets the
// interface language. Failures leave the later steps undone and go back to the caller.
void DBSync(void *first, void *handle, void *third);
// Creates a report form and shows it; a modal call refuses when the clocks disagree.
void Ex_F_RDemonstrativoResultadoExercicio(void *first, bool modal);
void LibExit();

// True when server and local clocks are at most three hours apart.
bool clocksAgree(const QDateTime &server, const QDateTime &local);

// The local clock; replaceable so the clock comparison can be exercised.
void setLocalClock(std::function<QDateTime()> clock);

} // namespace module::host
