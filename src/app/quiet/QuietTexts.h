#pragma once

// What the user reads for each quiet reason (core/quiet/QuietFlags.h), in the user's language:
// one line each, as the status menu shows it, `kivo ctl status` prints it and the session bus's
// QuietReasons holds it ("Quiet — screen locked", "Quiet in Firefox").
//
// Threads: the main thread, or any thread once the translators are installed.

#include "core/quiet/QuietState.h"

#include <QString>
#include <QStringList>

namespace kivo {

// The line of one reason; `application` names its detail ("Quiet in Firefox").
QString quietReasonText(const QuietEntry& entry);
// The lines of every present reason, in QuietReason order; empty when nothing is quiet.
QStringList quietReasonLines(const QuietState& quiet);

} // namespace kivo
