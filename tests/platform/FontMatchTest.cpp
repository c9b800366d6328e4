#include "platform/drawing/FontMatch.h"
#include "FontPatterns.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>

#include <fontconfig/fontconfig.h>

#include <dlfcn.h>
#include <memory>

namespace {

using MatchFunction = FcPattern* (*)(FcConfig*, FcPattern*, FcResult*);

using fonttest::Pattern;

// The pattern Qt matches to learn how to render a font it opens, with the
// configuration's substitutions.
Pattern RenderingPattern(FcPattern* font, double pixelSize)
{
    Pattern pattern = fonttest::OpeningPattern(font, pixelSize);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    return pattern;
}

} // namespace

// For every installed font, at the sizes the program draws, the match of a
// pattern naming the font's file is fontconfig's own, whether it is answered
// from the file or handed on; patterns without a file are fontconfig's.
TEST(FontMatch, AnswersAsFontconfigForEveryInstalledFont)
{
    ASSERT_TRUE(FontMatchByFileInstalled());
    const auto fontconfig = reinterpret_cast<MatchFunction>(dlsym(RTLD_NEXT, "FcFontMatch"));
    ASSERT_NE(fontconfig, nullptr);
    const FcFontSet* fonts = FcConfigGetFonts(nullptr, FcSetSystem);
    ASSERT_NE(fonts, nullptr);
    ASSERT_GT(fonts->nfont, 0);

    const int byFileBefore = FontMatchesByFile();
    int compared = 0;
    for (int i = 0; i < fonts->nfont; ++i)
        for (const double size : {9.0, 13.0, 27.0}) {
            const Pattern pattern = RenderingPattern(fonts->fonts[i], size);
            FcResult ours = FcResultNoMatch, theirs = FcResultNoMatch;
            const Pattern a(FcFontMatch(nullptr, pattern.get(), &ours));
            const Pattern b(fontconfig(nullptr, pattern.get(), &theirs));
            ASSERT_TRUE(a && b) << i;
            EXPECT_EQ(ours, theirs) << i;
            EXPECT_TRUE(FcPatternEqual(a.get(), b.get())) << i << " " << size;
            ++compared;
        }
    EXPECT_GT(FontMatchesByFile() - byFileBefore, compared / 2);

    // A family alone goes to fontconfig's scoring.
    Pattern sans(FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:pixelsize=12")));
    FcConfigSubstitute(nullptr, sans.get(), FcMatchPattern);
    FcDefaultSubstitute(sans.get());
    const int byFile = FontMatchesByFile();
    FcResult ours = FcResultNoMatch, theirs = FcResultNoMatch;
    const Pattern a(FcFontMatch(nullptr, sans.get(), &ours));
    const Pattern b(fontconfig(nullptr, sans.get(), &theirs));
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(FcPatternEqual(a.get(), b.get()));
    EXPECT_EQ(FontMatchesByFile(), byFile);
}

// Qt's fonts reach the program's match when they are opened.
TEST(FontMatch, QtOpensItsFontsThroughIt)
{
    const int before = FontMatchesByFile();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(31);
    font.setItalic(true);
    EXPECT_GT(QFontMetrics(font).horizontalAdvance(QStringLiteral("Kestrum")), 0);
    EXPECT_GT(FontMatchesByFile(), before);
}
