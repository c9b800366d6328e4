#pragma once
// The default alert sound. "DefSoundFile" keeps "<default>" for the
// program's own sound (never the path where this copy of the program lies),
// "<mute>" or a file the user chose; a chosen file that is gone gives way to
// the program's own sound.
#include <QString>

class CAppSettings;

// The file the default alert sound plays: the program's own sound for
// "<default>" and for a chosen file that no longer exists; "<mute>" as it is.
QString DefaultSoundFilePlayed(const CAppSettings& settings);
