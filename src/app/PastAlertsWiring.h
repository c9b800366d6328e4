#pragma once
// After a sheet is opened, the alerted-timers dialog lists the alerts its
// timers found while it was closed and sends their notifications through the
// sheet's queue, checked against the main frame's SMTP account.
class CKestrumServices;

void WirePastAlerts(CKestrumServices& services);
void UnwirePastAlerts();
