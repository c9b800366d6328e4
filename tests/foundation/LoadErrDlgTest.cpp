/*
 * Checks that the load-error dialog's caption, heading, message and link follow the number of
 * files, the newer-version flag and the single-import flag. Each case changes one or two fields of
 * the dialog before and calls GetTexts again, so a copy of the first dialog carries its kind and
 * link forward.
 */
#include "foundation/LoadErrDlg.h"

#include <gtest/gtest.h>

TEST(LoadErrDlg, TextsFollowFileCountAndCase)
{
    CLoadErrDlg one;
    one.m_strFiles = "units.conv";
    one.m_strKind = "Converter";
    one.m_strLink = LoadErrLinkForKind("Converter");
    LoadErrTexts t = one.GetTexts();
    EXPECT_FALSE(t.severalFiles);
    EXPECT_EQ(t.caption, "Converter File Error");
    EXPECT_EQ(t.heading, "There was a problem loading the following Converter file:");
    EXPECT_TRUE(t.message.startsWith("The file may be corrupt, may not be a Kestrum Converter file,"));
    EXPECT_TRUE(t.message.endsWith("visit the Kestrum Converter site at:"));
    EXPECT_EQ(t.link, one.m_strLink);

    CLoadErrDlg two = one;
    // Two names separated by a newline count as several files, which turns the heading and message
    // plural.
    two.m_strFiles = "a.conv\nb.conv";
    t = two.GetTexts();
    EXPECT_TRUE(t.severalFiles);
    EXPECT_EQ(t.heading, "There was a problem loading the following Converter files:");
    EXPECT_TRUE(t.message.startsWith("The files may be corrupt, may not be Kestrum Converter files,"));

    // A nonzero newer-version flag replaces the corrupt-file message and swaps the kind's link for
    // the download address.
    two.m_nNewerVersion = 1;
    t = two.GetTexts();
    EXPECT_TRUE(t.message.startsWith("The files appear to come from a newer version of Kestrum"));
    EXPECT_EQ(t.link, KESTRUM_DOWNLOAD_URL);

    // A single import with no link set expects the newer-version hint inside the corrupt-file
    // message itself.
    CLoadErrDlg import;
    import.m_strFiles = "list.mofo";
    import.m_strKind = "Notifiers";
    import.m_nSingleImport = 1;
    t = import.GetTexts();
    EXPECT_TRUE(t.message.startsWith("The file may be corrupt, may not be a Kestrum Notifiers file, or may come from a newer "
                                     "version of Kestrum. To look for a newer version"));
}
