/*
 * Replaces FcFontMatch for this process. A pattern naming exactly one font file that exactly one
 * installed font has is answered from that font through FcFontRenderPrepare. Every other pattern
 * goes to the next FcFontMatch, found with RTLD_NEXT. An atomic counter records how many answers
 * were given here.
 */
#include "platform/drawing/FontMatch.h"

#include <fontconfig/fontconfig.h>

#include <atomic>
#include <cstring>
#include <dlfcn.h>

namespace {

using MatchFunction = FcPattern* (*)(FcConfig*, FcPattern*, FcResult*);

std::atomic<int> g_byFile{0};

MatchFunction FontconfigMatch()
{
    // The lookup happens once. RTLD_NEXT skips this definition and finds the one loaded after it.
    static const auto match = reinterpret_cast<MatchFunction>(dlsym(RTLD_NEXT, "FcFontMatch"));
    return match;
}

// The one font of the configuration's sets stored in `file`; null when none
// is, or more than one (the faces of a collection share their file, and
// fontconfig's scoring tells those apart).
FcPattern* OnlyFontInFile(FcConfig* config, const char* file)
{
    FcPattern* found = nullptr;
    for (const FcSetName name : {FcSetSystem, FcSetApplication}) {
        const FcFontSet* set = FcConfigGetFonts(config, name);
        for (int i = 0; set && i < set->nfont; ++i) {
            FcChar8* other = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &other) != FcResultMatch ||
                std::strcmp(reinterpret_cast<const char*>(other), file) != 0)
                continue;
            // A second font with the same file returns null, leaving the choice between the faces
            // to fontconfig's scoring.
            if (found)
                return nullptr;
            found = set->fonts[i];
        }
    }
    return found;
}

FcPattern* MatchByFile(FcConfig* config, FcPattern* pattern, FcResult* result)
{
    FcChar8* file = nullptr;
    FcChar8* second = nullptr;
    // Patterns with no file, or with a second file value, fall through to fontconfig.
    if (!pattern || !result || FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch ||
        FcPatternGetString(pattern, FC_FILE, 1, &second) == FcResultMatch)
        return nullptr;
    // A null config becomes fontconfig's current one. The reference taken here keeps it alive
    // until FcConfigDestroy releases it.
    config = FcConfigReference(config);
    if (!config)
        return nullptr;
    FcPattern* prepared = nullptr;
    if (FcPattern* font = OnlyFontInFile(config, reinterpret_cast<const char*>(file))) {
        prepared = FcFontRenderPrepare(config, pattern, font);
        if (prepared) {
            *result = FcResultMatch;
            ++g_byFile;
        }
    }
    FcConfigDestroy(config);
    return prepared;
}

} // namespace

extern "C" FcPattern* FcFontMatch(FcConfig* config, FcPattern* pattern, FcResult* result)
{
    if (FcPattern* prepared = MatchByFile(config, pattern, result))
        return prepared;
    const MatchFunction match = FontconfigMatch();
    if (!match) {
        if (result)
            *result = FcResultNoMatch;
        return nullptr;
    }
    return match(config, pattern, result);
}

bool FontMatchByFileInstalled()
{
    // Both conditions are needed: the default lookup must find this function, and the real one
    // must be reachable for fallback.
    return reinterpret_cast<void*>(dlsym(RTLD_DEFAULT, "FcFontMatch")) == reinterpret_cast<void*>(&FcFontMatch) &&
           FontconfigMatch() != nullptr;
}

int FontMatchesByFile() { return g_byFile; }
