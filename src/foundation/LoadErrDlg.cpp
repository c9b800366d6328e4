/*
 * Builds the caption, heading, message and link of the load-error dialog from its settings.
 * GetTexts picks one message by a fixed precedence: a newer-version file first, then a failed
 * single import, then one file, then several. LoadErrLinkForKind forms a per-kind page address
 * from the download address.
 */
#include "foundation/LoadErrDlg.h"

QString LoadErrLinkForKind(const QString& kind)
{
    // The kind is lowered, so "Elements" gives the download address followed by "/elements".
    return QString::fromLatin1(KESTRUM_DOWNLOAD_URL) + QLatin1Char('/') + kind.toLower();
}

LoadErrTexts CLoadErrDlg::GetTexts() const
{
    LoadErrTexts t;
    // Names are one per line, so any newline counts as several files, including a trailing newline
    // after a single name.
    t.severalFiles = m_strFiles.contains(QLatin1Char('\n'));
    t.link = m_strLink;
    const QString& k = m_strKind;
    // This case wins over the others and replaces any link the caller set with the bare download
    // address; every other case keeps m_strLink as given.
    if (m_nNewerVersion) {
        t.link = QString::fromLatin1(KESTRUM_DOWNLOAD_URL);
        t.message = QStringLiteral("%1 from a newer version of Kestrum with a file format not supported in the version "
                                   "you have installed. To download the latest version of Kestrum visit Halvoren at "
                                   "the link below:")
                        .arg(t.severalFiles ? QStringLiteral("The files appear to come") : QStringLiteral("The file appears to come"));
    } else if (m_nSingleImport) {
        // The wording is for one file even when m_strFiles has several lines, though the heading
        // below still follows severalFiles.
        t.message = QStringLiteral("The file may be corrupt, may not be a Kestrum ") + k +
                    QStringLiteral(" file, or may come from a newer version of Kestrum. To look for a newer version of "
                                   "Kestrum or for support from Halvoren, visit the Kestrum site at the link below:");
    } else if (!t.severalFiles) {
        t.message = QStringLiteral("The file may be corrupt, may not be a Kestrum ") + k +
                    QStringLiteral(" file, or may come from a newer version of Kestrum. To look for a working version "
                                   "of your file, to download additional ") +
                    k + QStringLiteral(" files, or for support from Halvoren, visit the Kestrum ") + k +
                    QStringLiteral(" site at:");
    } else {
        t.message = QStringLiteral("The files may be corrupt, may not be Kestrum ") + k +
                    QStringLiteral(" files, or may come from a newer version of Kestrum. To look for working versions "
                                   "of your files, to download additional ") +
                    k + QStringLiteral(" files, or for support from Halvoren, visit the Kestrum ") + k +
                    QStringLiteral(" site at:");
    }
    // Heading and caption are set in every case: kind "Gateway" with two names gives "...following
    // Gateway files:" and "Gateway File Error".
    t.heading = QStringLiteral("There was a problem loading the following ") + k + QStringLiteral(" file") +
                (t.severalFiles ? QStringLiteral("s:") : QStringLiteral(":"));
    t.caption = k + QStringLiteral(" File Error");
    return t;
}
