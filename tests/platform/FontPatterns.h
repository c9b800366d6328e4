#pragma once
// The patterns Qt hands fontconfig for a font it opens, built as Qt builds
// them, for the tests of the program's own fontconfig functions.
#include <fontconfig/fontconfig.h>

#include <memory>

namespace fonttest {

struct PatternFree {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;

// The pattern Qt substitutes and matches to learn how to render an installed
// font it opens: its family, file, face index and pixel size.
inline Pattern OpeningPattern(FcPattern* font, double pixelSize)
{
    Pattern pattern(FcPatternCreate());
    FcChar8* text = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, 0, &text) == FcResultMatch)
        FcPatternAddString(pattern.get(), FC_FAMILY, text);
    if (FcPatternGetString(font, FC_FILE, 0, &text) == FcResultMatch)
        FcPatternAddString(pattern.get(), FC_FILE, text);
    int index = 0;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch)
        FcPatternAddInteger(pattern.get(), FC_INDEX, index);
    FcPatternAddDouble(pattern.get(), FC_PIXEL_SIZE, pixelSize);
    return pattern;
}

} // namespace fonttest
