#include "calculators/DataFileSupport.h"

void ShowDataLoadErrorDialog(const CDataLoadError& error)
{
    // Until the dialog is available the error is only logged.
    qWarning("%s file error: %s", qPrintable(error.kind), qPrintable(error.path));
}
