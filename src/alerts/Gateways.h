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

// Loads every gateway file once; 2 when a file failed, else 0 (and 0 on
// every later call).
int LoadGateways();
// Appends one file's gateways (all or none): 0 loaded, 1 not a valid gateway
// file, 2 cannot be opened.
int LoadGatewayFile(const QString& path);
// The same from an open file at its start: 0 loaded (appended), 1 not valid.
class CFileObject;
int LoadGatewaysFrom(CFileObject& file, QList<CGatewayData>& out);
// The failed files' paths joined by CR LF, in the order they failed.
QString GetFailedGatewayFiles();
// Every gateway loaded, in load order; never changes after the first load.
const QList<CGatewayData>& GatewayList();

// "Select Provider:" then every gateway (item data: the index in GatewayList()).
void FillProviderCombo(QComboBox* combo);
// Only the first gateway of that name; 1 when one was added.
int FillProviderComboWith(QComboBox* combo, const QString& name);

inline constexpr char kSelectProvider[] = "Select Provider:";

// Tests: forget the loaded state, or search these folders instead.
void ResetGatewaysForTesting(const QStringList& folders = {});
