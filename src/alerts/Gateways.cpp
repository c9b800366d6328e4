/*
 * Loads text-message gateways (each a name and an address template) from signed data files into
 * one process-wide list, loaded once and reloaded only after the test reset. Every file that fails
 * to open or validate is remembered, so the caller can name it. The list then fills provider combo
 * boxes, where each item's data is its index into GatewayList.
 */
#include "alerts/Gateways.h"

#include "core/Notifier.h"
#include "core/ControlFile.h"
#include "core/DataFolders.h"
#include "core/ModeFile.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>

namespace {

enum : int {
    kKeyTitle = 2100,
    kKeyMajor = 2101,
    kKeyMinor = 2102,
    kKeyDescription = 2103,
    kKeyCount = 2104,
    kKeyName = 2105,
    kKeyTemplate = 2106,
};

// Created on first use; `loaded` makes LoadGateways run only once.
struct GatewayGlobals {
    QList<CGatewayData> gateways;
    QStringList failed;
    int loaded = 0;
    QStringList testFolders;
    bool useTestFolders = false;
};

GatewayGlobals& Globals()
{
    static GatewayGlobals g;
    return g;
}

void FitDroppedWidth(QComboBox* combo)
{
    const QFontMetrics fm(combo->view()->font());
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i)
        widest = std::max(widest, fm.horizontalAdvance(combo->itemText(i)));
    // Widens only the dropped list, to the widest item text plus 24 pixels; the combo box keeps
    // its own width.
    combo->view()->setMinimumWidth(widest + 24);
}

} // namespace

GatewayFileResult LoadGatewayFile(const QString& path)
{
    CModeFile file;
    if (!file.OpenForLoad(path))
        return GatewayFileResult::CannotOpen;
    QList<CGatewayData> read;
    if (!LoadGatewaysFrom(file, read))
        return GatewayFileResult::NotValid;
    // LoadGatewaysFrom adds nothing on failure, so a file that breaks midway contributes no
    // gateways.
    Globals().gateways += read;
    return GatewayFileResult::Loaded;
}

bool LoadGatewaysFrom(CFileObject& file, QList<CGatewayData>& out)
{
    QList<CGatewayData> read;
    try {
        CControlFile records;
        if (!ReadSignedRecordBlock(file, MAGIC_GATEWAY, records))
            return false;
        int32_t major = 0, minor = 0, count = 0;
        QString title, description;
        if (!records.GetData(&major, CF_TYPE_INT, kKeyMajor) || !records.GetData(&minor, CF_TYPE_INT, kKeyMinor))
            return false;
        // Only version 0.x and 1.0 are accepted. The unsigned cast also rejects a negative major.
        if (uint32_t(major) > 1 || (major == 1 && minor > 0))
            return false;
        if (!records.GetData(&count, CF_TYPE_INT, kKeyCount) || !records.GetData(&title, CF_TYPE_TEXT, kKeyTitle) ||
            !records.GetData(&description, CF_TYPE_TEXT, kKeyDescription))
            return false;
        // The count comes from the file: each gateway must be there to be read.
        for (uint32_t i = 0; i < uint32_t(count); ++i) {
            CGatewayData g;
            if (!records.GetData(&g.m_name, CF_TYPE_TEXT, kKeyName) ||
                !records.GetData(&g.m_template, CF_TYPE_TEXT, kKeyTemplate))
                return false;
            // A template is only ever filled as plain text; one that could
            // not make an address is refused with its file.
            if (!IsValidGatewayTemplate(g.m_template))
                return false;
            read.append(g);
        }
    } catch (const CFileException&) {
        return false;
    }
    // The output is touched only after every record has passed, including any CFileException
    // thrown while reading.
    out += read;
    return true;
}

GatewaysResult LoadGateways()
{
    GatewayGlobals& g = Globals();
    if (g.loaded)
        return GatewaysResult::Loaded;
    // Marked before loading, so later calls return Loaded even when files failed; the failures
    // stay for GetFailedGatewayFiles.
    g.loaded = 1;
    g.failed.clear();
    g.gateways.clear();
    QStringList folders;
    if (g.useTestFolders)
        folders = g.testFolders;
    else
        GetDataSearchFolders(folders, QString::fromLatin1(DATA_KIND_GATEWAYS.folder));
    QStringList files;
    EnumerateDataFiles(files, folders, QString::fromLatin1(DATA_KIND_GATEWAYS.extension), 1);
    for (const QString& f : files)
        if (LoadGatewayFile(f) != GatewayFileResult::Loaded)
            g.failed << f;
    return g.failed.isEmpty() ? GatewaysResult::Loaded : GatewaysResult::FileFailed;
}

// Empty when every file loaded.
QString GetFailedGatewayFiles() { return Globals().failed.join(QStringLiteral("\r\n")); }

const QList<CGatewayData>& GatewayList() { return Globals().gateways; }

void FillProviderCombo(QComboBox* combo)
{
    LoadGateways();
    combo->clear();
    // "Select Provider:" goes in first, so that it is the one selected:
    // filling the list never chooses a gateway.
    combo->addItem(QString::fromLatin1(kSelectProvider));
    const QList<CGatewayData>& list = GatewayList();
    for (qsizetype i = 0; i < list.size(); ++i)
        combo->addItem(list[i].m_name, QVariant::fromValue(int(i)));
    combo->setCurrentIndex(0);
    FitDroppedWidth(combo);
}

bool FillProviderComboWith(QComboBox* combo, const QString& name)
{
    LoadGateways();
    combo->clear();
    const QList<CGatewayData>& list = GatewayList();
    for (qsizetype i = 0; i < list.size(); ++i) {
        // Adds only the first gateway with that name; on false the combo is left empty.
        if (list[i].m_name == name) {
            combo->addItem(list[i].m_name, QVariant::fromValue(int(i)));
            FitDroppedWidth(combo);
            return true;
        }
    }
    return false;
}

void ResetGatewaysForTesting(const QStringList& folders)
{
    GatewayGlobals& g = Globals();
    g.loaded = 0;
    g.gateways.clear();
    g.failed.clear();
    g.testFolders = folders;
    // An empty list returns to the normal search folders; the next LoadGateways reloads either
    // way.
    g.useTestFolders = !folders.isEmpty();
}
