#pragma once
// fontconfig's substitutions for a pattern that names its font file,
// remembered.
//
// Each font Qt opens is matched by a pattern of its family, file, face index
// and pixel size, to which fontconfig first applies every rule of its
// configuration: about a million instructions a font, the same for the same
// pattern each time, on whichever thread opens it, and done while Qt holds
// its font list to itself. The program's FcConfigSubstitute remembers the
// outcome for such a pattern, per configuration, and gives a pattern equal to
// one seen before (the same values with the same bindings) that outcome
// again. Other patterns go to fontconfig's own function.
//
// SubstituteFacesAhead works those outcomes out on a second thread, from
// fontconfig alone, for the faces a start is about to open: the main thread
// then opens them for the cost of a copy, and never waits on Qt's font list
// for that thread.
#include <QString>

#include <vector>

// A face as Qt's font list names it, and the size it is opened at.
struct FaceAhead {
    QString family;
    int weight = 400; // QFont::Weight
    bool italic = false;
    int pixelSize = 0;
};

// Works out on the calling thread, and remembers, the substitutions of the
// pattern Qt substitutes when it opens each face at its size; the face's
// file is fontconfig's match for its family, weight and slant, and a face
// fontconfig does not find under that family is left out. Touches nothing of
// Qt's. Returns how many faces' outcomes are remembered.
int SubstituteFacesAhead(const std::vector<FaceAhead>& faces);

// True when the process's FcConfigSubstitute is this program's.
bool FontSubstitutesRememberedInstalled();
// How many substitutions were given from what was remembered so far, and
// how many of those it keeps were worked out by fontconfig.
int FontSubstitutesRemembered();
int FontSubstitutesWorkedOut();
// Forgets every outcome kept so far (tests).
void ForgetFontSubstitutesForTesting();
