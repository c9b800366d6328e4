#include "platform/base/DebugLog.h"

// Debug messages are dropped unless the logging rules switch them on.
Q_LOGGING_CATEGORY(lcKestrumDebug, "kestrum.debug", QtInfoMsg)
