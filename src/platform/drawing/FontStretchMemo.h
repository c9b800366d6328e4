#pragma once
// The stretches that narrow fonts to the average character width asked for,
// kept from one run to the next.
//
// A font asked for with an average character width is narrowed by measuring
// the face at one stretch after another until the width is met, and each
// measurement loads the face at that stretch (a font-configuration match of
// its own, the dearest part of a first picture's text). The stretch found is
// kept in the program's data folder beside the Qt version it was found with;
// a later run takes it, measures the face once at that stretch (the one it
// draws with) and measures afresh only when the width is not met there.
//
// The file is a cache: one that is missing, damaged or from another Qt
// version is read as empty and written anew. Safe from any thread.
#include <QString>

namespace FontStretchMemo {

// The stretch kept for a request (0: the face's own width); false when none
// is kept.
bool Find(const QString& request, int* stretch);
// Keeps the stretch found for a request and writes the file out; false with
// the reason in *error (when given) when it cannot be written.
bool Keep(const QString& request, int stretch, QString* error);
// The file the stretches are kept in.
QString FilePath();
// Forgets what was read: the next Find reads the file again.
void Forget();

} // namespace FontStretchMemo
