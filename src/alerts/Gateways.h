#pragma once
// Text-message gateways: provider names and address templates read from the
// ".gate" files of the "Gateways" data folders, once per process.
#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;

struct CGatewayData {
    QString m_name;
    QString m_template; // one "%s" for the digits of the phone number
};

enum class GatewaysResult {
    Loaded = 0,     // every file loaded (or the files were loaded before)
    FileFailed = 2, // a file failed (GetFailedGatewayFiles names it)
};
// Loads every gateway file once; every later call answers Loaded.
GatewaysResult LoadGateways();

enum class GatewayFileResult {
    Loaded = 0,     // its gateways were appended
    NotValid = 1,   // not a valid gateway file
    CannotOpen = 2, // the file cannot be opened
};
// Appends one file's gateways (all or none).
GatewayFileResult LoadGatewayFile(const QString& path);
// The same from an open file at its start; false (nothing appended) when
// it is not a valid gateway file.
class CFileObject;
bool LoadGatewaysFrom(CFileObject& file, QList<CGatewayData>& out);
// The failed files' paths joined by CR LF, in the order they failed.
QString GetFailedGatewayFiles();
// Every gateway loaded, in load order; never changes after the first load.
const QList<CGatewayData>& GatewayList();

// "Select Provider:", selected, then every gateway (item data: the index in GatewayList()).
void FillProviderCombo(QComboBox* combo);
// Only the first gateway of that name; true when one was added.
bool FillProviderComboWith(QComboBox* combo, const QString& name);

inline constexpr char kSelectProvider[] = "Select Provider:";

// Tests: forget the loaded state, or search these folders instead.
void ResetGatewaysForTesting(const QStringList& folders = {});
