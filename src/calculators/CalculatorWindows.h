#pragma once
// Registers the calculator window classes with the sheet's window factory
// and the molar-mass bar with the settings pane.
// The application calls it once at start-up, before any sheet is opened.
void RegisterCalculatorWindows();
