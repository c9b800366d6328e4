#pragma once
// Data protection for this user: a secret (the SMTP password) is kept only in
// protected form and can be read back by the same user on the same machine.
//
// The blob is sealed with AES-256-GCM under a random key of this user, kept in
// the file "protection.key" (mode 0600) in the program's folder of the user's
// local application data; the file is made on the first Protect, and made
// anew by a Protect that cannot use it, whatever the reason (damaged, not
// readable, a symbolic link, a folder in its place): what it sealed cannot be
// read anyway. A folder in its place is moved aside, not deleted. The optional
// entropy is bound into the seal: unprotecting with other entropy fails, as
// does a blob that was changed in any way.
//
// Blob layout (version 1):
//     "KDP" 0x01 | 12-byte nonce | ciphertext | 16-byte tag
// The four header bytes and the entropy are the authenticated data.
//
// Failures return false with a reason for the log in *error (never the secret).
#include <QByteArray>
#include <QString>

namespace DataProtection {

// *replaced: empty, or why the key file in place could not be used when this
// call made a new one.
bool Protect(const QByteArray& plain, const QByteArray& entropy, QByteArray* blob, QString* error = nullptr,
             QString* replaced = nullptr);
bool Unprotect(const QByteArray& blob, const QByteArray& entropy, QByteArray* plain, QString* error = nullptr);

// The key file in use.
QString KeyFilePath();
// Keep the key file in `directory` (tests: a temporary folder); empty
// restores the default. Forgets the key read so far.
void SetKeyDirectoryForTesting(const QString& directory);

} // namespace DataProtection
