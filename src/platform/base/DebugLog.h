#pragma once
// The program's debug log: a Qt logging category, off by default.
//
// Switch it on with QT_LOGGING_RULES="kestrum.debug=true". TRACE takes a
// printf-style format, like the debug traces it stands in for:
//     TRACE("queue %d: %d jobs due", id, count);
// Never pass a secret (a password, a key) to the log.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcKestrumDebug)

#define TRACE(...) qCDebug(lcKestrumDebug, __VA_ARGS__)
