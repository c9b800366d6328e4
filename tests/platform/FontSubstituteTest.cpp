#include "platform/drawing/FontSubstitute.h"
#include "FontPatterns.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>

#include <fontconfig/fontconfig.h>

#include <dlfcn.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using SubstituteFunction = FcBool (*)(FcConfig*, FcPattern*, FcMatchKind);

using OwnedPattern = fonttest::Pattern;
using fonttest::OpeningPattern;

// Every object of a pattern with its values in order and their bindings.
std::string Spelled(const FcPattern* pattern)
{
    std::string text;
    FcPatternIter it;
    FcPatternIterStart(pattern, &it);
    if (!FcPatternIterIsValid(pattern, &it))
        return text;
    do {
        text += FcPatternIterGetObject(pattern, &it);
        text += "=";
        for (int i = 0; i < FcPatternIterValueCount(pattern, &it); ++i) {
            FcValue value;
            FcValueBinding binding = FcValueBindingStrong;
            FcPatternIterGetValue(pattern, &it, i, &value, &binding);
            OwnedPattern one(FcPatternCreate());
            FcPatternAdd(one.get(), "v", value, FcTrue);
            FcChar8* spelled = FcNameUnparse(one.get());
            text += "[" + std::to_string(binding) + "]" + reinterpret_cast<const char*>(spelled) + ";";
            FcStrFree(spelled);
        }
        text += "\n";
    } while (FcPatternIterNext(pattern, &it));
    return text;
}

SubstituteFunction FontconfigSubstitute()
{
    return reinterpret_cast<SubstituteFunction>(dlsym(RTLD_NEXT, "FcConfigSubstitute"));
}

} // namespace

// For every installed font, the outcome given from memory the second time a
// pattern is substituted is fontconfig's own: the same objects, values in the
// same order and the same bindings.
TEST(FontSubstitute, GivesFontconfigsOwnOutcomeForEveryInstalledFont)
{
    ASSERT_TRUE(FontSubstitutesRememberedInstalled());
    const SubstituteFunction fontconfig = FontconfigSubstitute();
    ASSERT_NE(fontconfig, nullptr);
    const FcFontSet* fonts = FcConfigGetFonts(nullptr, FcSetSystem);
    ASSERT_NE(fonts, nullptr);
    ASSERT_GT(fonts->nfont, 0);
    ForgetFontSubstitutesForTesting();

    const int givenBefore = FontSubstitutesRemembered();
    const double sizes[] = {9.0, 13.0, 27.0};
    for (int i = 0; i < fonts->nfont; ++i) {
        const double size = sizes[i % 3];
        const OwnedPattern first = OpeningPattern(fonts->fonts[i], size);
        const OwnedPattern again = OpeningPattern(fonts->fonts[i], size);
        const OwnedPattern theirs = OpeningPattern(fonts->fonts[i], size);
        ASSERT_TRUE(FcConfigSubstitute(nullptr, first.get(), FcMatchPattern));
        ASSERT_TRUE(FcConfigSubstitute(nullptr, again.get(), FcMatchPattern));
        ASSERT_TRUE(fontconfig(nullptr, theirs.get(), FcMatchPattern));
        EXPECT_EQ(Spelled(first.get()), Spelled(theirs.get())) << i;
        EXPECT_EQ(Spelled(again.get()), Spelled(theirs.get())) << i;
        EXPECT_TRUE(FcPatternEqual(again.get(), theirs.get())) << i;
    }
    EXPECT_GE(FontSubstitutesRemembered() - givenBefore, fonts->nfont);
}

// A pattern without a file, and a substitution of another kind, are
// fontconfig's alone each time.
TEST(FontSubstitute, LeavesOtherPatternsToFontconfig)
{
    const SubstituteFunction fontconfig = FontconfigSubstitute();
    ASSERT_NE(fontconfig, nullptr);
    const FcFontSet* fonts = FcConfigGetFonts(nullptr, FcSetSystem);
    ASSERT_TRUE(fonts && fonts->nfont > 0);
    const int given = FontSubstitutesRemembered();
    const int workedOut = FontSubstitutesWorkedOut();

    for (int round = 0; round < 2; ++round) {
        OwnedPattern ours(FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:pixelsize=12")));
        OwnedPattern theirs(FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:pixelsize=12")));
        ASSERT_TRUE(FcConfigSubstitute(nullptr, ours.get(), FcMatchPattern));
        ASSERT_TRUE(fontconfig(nullptr, theirs.get(), FcMatchPattern));
        EXPECT_EQ(Spelled(ours.get()), Spelled(theirs.get()));

        const OwnedPattern font = OpeningPattern(fonts->fonts[0], 13);
        const OwnedPattern fontTheirs = OpeningPattern(fonts->fonts[0], 13);
        ASSERT_TRUE(FcConfigSubstitute(nullptr, font.get(), FcMatchFont));
        ASSERT_TRUE(fontconfig(nullptr, fontTheirs.get(), FcMatchFont));
        EXPECT_EQ(Spelled(font.get()), Spelled(fontTheirs.get()));
    }
    EXPECT_EQ(FontSubstitutesRemembered(), given);
    EXPECT_EQ(FontSubstitutesWorkedOut(), workedOut);
}

// A face Qt opens on a second thread is substituted once: the main thread,
// opening it after, is given the outcome.
TEST(FontSubstitute, AFaceOpenedOnASecondThreadIsGivenToTheMainThread)
{
    ForgetFontSubstitutesForTesting();
    const auto open = [] {
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setPixelSize(41);
        font.setBold(true);
        return QFontMetrics(font).height();
    };
    int heightThere = 0;
    std::thread([&] { heightThere = open(); }).join();
    const int given = FontSubstitutesRemembered();
    const int workedOut = FontSubstitutesWorkedOut();
    EXPECT_EQ(open(), heightThere);
    EXPECT_GT(FontSubstitutesRemembered(), given);
    EXPECT_EQ(FontSubstitutesWorkedOut(), workedOut);
}

// The faces worked out ahead from fontconfig alone are the patterns Qt
// substitutes when it opens them: Qt, opening them after, works nothing out.
// A family fontconfig does not have is left out.
TEST(FontSubstitute, FacesWorkedOutAheadAreThoseQtOpens)
{
    ForgetFontSubstitutesForTesting();
    const std::vector<FaceAhead> faces{{QStringLiteral("DejaVu Sans Mono"), 700, false, 37},
                                       {QStringLiteral("DejaVu Sans"), 400, true, 29},
                                       {QStringLiteral("No Such Family Here"), 400, false, 12}};
    int remembered = 0;
    std::thread([&] { remembered = SubstituteFacesAhead(faces); }).join();
    EXPECT_EQ(remembered, 2);

    const int given = FontSubstitutesRemembered();
    const int workedOut = FontSubstitutesWorkedOut();
    for (int i = 0; i < 2; ++i) {
        QFont font(faces[i].family);
        font.setWeight(QFont::Weight(faces[i].weight));
        font.setItalic(faces[i].italic);
        font.setPixelSize(faces[i].pixelSize);
        EXPECT_GT(QFontMetrics(font).height(), 0);
    }
    EXPECT_EQ(FontSubstitutesRemembered() - given, 2);
    EXPECT_EQ(FontSubstitutesWorkedOut(), workedOut);
}
