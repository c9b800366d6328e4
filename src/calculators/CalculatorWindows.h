#pragma once
// Registers the calculator window classes with the sheet's window factory.
// The application calls it once at start-up, before any sheet is opened.
void RegisterCalculatorWindows();
