#pragma once
// The timer windows in the running program: their services (the sheet's
// counts, the SMTP account, the taskbar, the slider, the settings hub), the
// sheet commands' view of them, and their registration with the factory.
class CKestrumServices;
class CWimbrellTimerApp;

void WireTimerWindows(CWimbrellTimerApp& app, CKestrumServices& services);
void UnwireTimerWindows();
