#pragma once
// The registry profile: typed values (integer, string, binary) kept in named
// sections. It stands in for HKEY_CURRENT_USER\Software\<company>\<product>
// and is an INI file in the user's configuration folder under
// "Halvoren Rovidizozo/Kestrum.ini". Tests point it at a temporary folder.
//
// Use it from the user-interface thread only.
#include <QByteArray>
#include <QString>

#include <functional>

namespace Profile {

int GetInt(const QString& section, const QString& entry, int defaultValue);
bool WriteInt(const QString& section, const QString& entry, int value);

QString GetString(const QString& section, const QString& entry, const QString& defaultValue = {});
bool WriteString(const QString& section, const QString& entry, const QString& value);

// Returns false (and leaves *value alone) when the entry is missing or not binary.
bool GetBinary(const QString& section, const QString& entry, QByteArray* value);
bool WriteBinary(const QString& section, const QString& entry, const QByteArray& value);

bool Exists(const QString& section, const QString& entry);
bool Remove(const QString& section, const QString& entry);
bool RemoveSection(const QString& section);

// Whether the profile's file can be opened (or created) for writing.
bool CanWrite();
// Writes pending changes to disk; false when they did not reach it.
bool Flush();

// Told once, at the first change of the profile that does not reach the
// disk (the file or its folder refuse it), with the file's path and the
// system's reason. A change is checked from the event loop soon after it is
// made, and at every Flush. Setting a handler (nullptr: none) starts afresh.
using WriteFailureHandler = std::function<void(const QString& path, const QString& reason)>;
void SetWriteFailureHandler(WriteFailureHandler handler);

// The file that holds the profile.
QString FilePath();
// Keep the profile in `directory` (tests: a temporary folder). Empty restores the default.
void SetDirectoryForTesting(const QString& directory);

} // namespace Profile
