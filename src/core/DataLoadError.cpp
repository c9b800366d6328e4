/*
 * Keeps one process-wide handler in a function-local static, starting as a debug-log trace, and
 * ReportDataLoadError calls it for each failed load.
 */
#include "core/DataLoadError.h"

#include "platform/base/DebugLog.h"

namespace {

void LogDataLoadError(const CDataLoadError& error)
{
    TRACE("data file %s (%s) could not be loaded%s", qUtf8Printable(error.path), qUtf8Printable(error.kind),
          error.newerVersion ? ": written by a newer version" : "");
}

DataLoadErrorHandler& Handler()
{
    static DataLoadErrorHandler handler = LogDataLoadError;
    return handler;
}

} // namespace

DataLoadErrorHandler SetDataLoadErrorHandler(DataLoadErrorHandler handler)
{
    DataLoadErrorHandler previous = std::move(Handler());
    // Calling an empty std::function throws, so an empty handler is replaced by the log default.
    Handler() = handler ? std::move(handler) : DataLoadErrorHandler(LogDataLoadError);
    return previous;
}

void ReportDataLoadError(const CDataLoadError& error) { Handler()(error); }
