/*
 * Seals secrets with AES-256-GCM under one random key per user, read from the key file by LoadKey
 * and cached in g_key for the process. Protect may create or replace the key file through
 * CreateKeyFile; Unprotect only reads an existing one. The key file is written to a temporary name
 * and linked or renamed into place, and every buffer that held key bytes is wiped before it goes
 * out of scope. Each failure sets a readable reason through Fail.
 */
#include "platform/system/DataProtection.h"

#include "platform/base/KnownFolders.h"
#include "platform/base/OpenSslLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

namespace DataProtection {
namespace {

constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;
// The version byte comes last, so Unprotect can tell foreign data from another version.
constexpr char kHeader[4] = {'K', 'D', 'P', 0x01};
constexpr int kHeaderBytes = sizeof kHeader;
// Key file: "KDPK" 0x01 then the key.
constexpr char kKeyFileHeader[5] = {'K', 'D', 'P', 'K', 0x01};
constexpr int kKeyFileBytes = sizeof kKeyFileHeader + kKeyBytes;

using Key = std::array<unsigned char, kKeyBytes>;

QString g_directory;
// The key as read; g_keyPath lets LoadKey notice that the key folder has changed.
std::optional<Key> g_key;
QString g_keyPath; // the file g_key came from

void Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString Directory() { return g_directory.isEmpty() ? KnownFolders::ApplicationDataFolder() : g_directory; }

void Wipe(void* p, size_t n) { explicit_bzero(p, n); }

// libcrypto, loaded by the first secret sealed or read.
const OpenSsl::CryptoFunctions* Crypto(QString* error)
{
    QString reason;
    const OpenSsl::CryptoFunctions* crypto = OpenSsl::Crypto(&reason);
    if (!crypto)
        Fail(error, QStringLiteral("encryption is not available (%1)").arg(reason));
    return crypto;
}

QString SystemText(int error) { return QString::fromLocal8Bit(strerror(error)); }

// Reads exactly kKeyFileBytes of a regular file; anything else cannot be
// used, and *error says why, naming the file.
bool ReadKeyFile(const QString& path, Key* key, QString* error)
{
    const QByteArray native = QFile::encodeName(path);
    // O_NOFOLLOW makes a symbolic link fail with ELOOP, which gets its own message; O_NONBLOCK
    // keeps a FIFO in the key's place from blocking the open.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        const int openError = errno;
        Fail(error, openError == ELOOP
                        ? QStringLiteral("the key file %1 is a symbolic link").arg(path)
                        : QStringLiteral("the key file %1 cannot be opened: %2").arg(path, SystemText(openError)));
        return false;
    }
    struct stat st {};
    // The type is checked on the opened descriptor, not the path, so it cannot change between the
    // check and the read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        Fail(error, S_ISDIR(st.st_mode) ? QStringLiteral("the key file %1 is a folder").arg(path)
                                        : QStringLiteral("the key file %1 is not a regular file").arg(path));
        return false;
    }
    // One byte more than a key file holds, so an overlong file shows as got above kKeyFileBytes;
    // short, long and wrong-header files all count as damaged.
    unsigned char buf[kKeyFileBytes + 1];
    size_t got = 0;
    while (got < sizeof buf) {
        const ssize_t n = ::read(fd, buf + got, sizeof buf - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    bool ok = got == kKeyFileBytes && std::memcmp(buf, kKeyFileHeader, sizeof kKeyFileHeader) == 0;
    if (ok)
        std::memcpy(key->data(), buf + sizeof kKeyFileHeader, kKeyBytes);
    else
        Fail(error, QStringLiteral("the key file %1 is damaged").arg(path));
    // Wiped on both paths, so no key bytes stay on the stack.
    Wipe(buf, sizeof buf);
    return ok;
}

// Makes a fresh key file without ever exposing a partly written one: the key
// goes to a private temporary file that is then linked under the final name.
// link() fails when another process made the file first; that file wins.
// With `replace` the temporary file is renamed over an unusable one instead
// (a folder in its place is first moved aside to a free name beside it).
bool CreateKeyFile(const QString& path, bool replace, QString* error)
{
    if (replace) {
        const QByteArray native = QFile::encodeName(path);
        struct stat st {};
        // lstat, so a symbolic link in the place is not followed and is simply replaced by the
        // rename below.
        if (::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
            bool moved = false;
            for (int i = 0; i < 100 && !moved; ++i) {
                // Tries path.unusable, then path.unusable1 up to path.unusable99, taking the first
                // name that does not exist; if all are taken or the rename fails, no key is made.
                const QString aside = path + QStringLiteral(".unusable") + (i ? QString::number(i) : QString());
                const QByteArray asideName = QFile::encodeName(aside);
                struct stat taken {};
                moved = ::lstat(asideName.constData(), &taken) != 0 &&
                        ::rename(native.constData(), asideName.constData()) == 0;
            }
            if (!moved) {
                Fail(error, QStringLiteral("the folder %1 cannot be moved aside: %2").arg(path, SystemText(errno)));
                return false;
            }
        }
    }
    const OpenSsl::CryptoFunctions* crypto = Crypto(error);
    if (!crypto)
        return false;
    Key key;
    if (crypto->RAND_bytes(key.data(), kKeyBytes) != 1) {
        Fail(error, QStringLiteral("no random bytes for a key"));
        return false;
    }
    unsigned char buf[kKeyFileBytes];
    std::memcpy(buf, kKeyFileHeader, sizeof kKeyFileHeader);
    std::memcpy(buf + sizeof kKeyFileHeader, key.data(), kKeyBytes);
    Wipe(key.data(), key.size());

    QByteArray temp = QFile::encodeName(path + QStringLiteral(".XXXXXX"));
    // mkostemp fills in the XXXXXX of temp in place, so temp names the temporary file afterwards;
    // it sits beside the final name, on the same file system, as link and rename need.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC); // mode 0600
    if (fd < 0) {
        Wipe(buf, sizeof buf);
        Fail(error, QStringLiteral("the key file %1 cannot be made: %2").arg(path, SystemText(errno)));
        return false;
    }
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    size_t put = 0;
    while (put < sizeof buf) {
        const ssize_t n = ::write(fd, buf + put, sizeof buf - put);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        put += static_cast<size_t>(n);
    }
    Wipe(buf, sizeof buf);
    // A short write where errno is 0 (write returned 0) is reported as ENOSPC.
    int writeError = put == sizeof buf ? 0 : (errno != 0 ? errno : ENOSPC);
    if (writeError == 0 && ::fsync(fd) != 0)
        writeError = errno;
    // An EINTR from close is not counted as a failure.
    if (::close(fd) != 0 && writeError == 0 && errno != EINTR)
        writeError = errno;
    const bool written = writeError == 0;
    bool ok = false;
    if (written) {
        const QByteArray native = QFile::encodeName(path);
        // link refuses an existing name; EEXIST means another process put a key there first, and
        // that key is the one read next. rename replaces the unusable file in one step.
        ok = replace ? ::rename(temp.constData(), native.constData()) == 0
                     : ::link(temp.constData(), native.constData()) == 0 || errno == EEXIST;
        if (!ok)
            Fail(error, QStringLiteral("the key file %1 cannot be put in place: %2").arg(path, SystemText(errno)));
    } else {
        Fail(error, QStringLiteral("the key file %1 cannot be written: %2").arg(path, SystemText(writeError)));
    }
    ::unlink(temp.constData());
    return ok;
}

// The key of this user; made when `create` and there is none yet, or the
// one there cannot be used (*replaced then says why).
const Key* LoadKey(bool create, QString* error, QString* replaced = nullptr)
{
    const QString path = KeyFilePath();
    // Only a cache hit for the same path, so a changed test folder is read afresh.
    if (g_key && g_keyPath == path)
        return &*g_key;
    if (path.isEmpty()) {
        Fail(error, QStringLiteral("no folder for the key file"));
        return nullptr;
    }
    // A symbolic link counts as there, even one that leads nowhere.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
        if (!create) {
            Fail(error, QStringLiteral("no key file"));
            return nullptr;
        }
        // A failure to make the folder shows up as the mkostemp error in CreateKeyFile.
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!CreateKeyFile(path, false, error))
            return nullptr;
    }
    Key key;
    QString unusable;
    if (!ReadKeyFile(path, &key, &unusable)) {
        // *error gets the reason first, so a caller that may not create fails with it; a failed
        // replacement overwrites it with its own reason.
        Fail(error, unusable);
        // What the unusable key sealed is lost already; a new secret gets a
        // new key instead of failing for good.
        if (!create || !CreateKeyFile(path, true, error) || !ReadKeyFile(path, &key, error))
            return nullptr;
        if (replaced)
            *replaced = unusable;
    }
    g_key = key;
    g_keyPath = path;
    // The local copy is wiped; only the cached key remains.
    Wipe(key.data(), key.size());
    return &*g_key;
}

// The deleter carries the function table because EVP_CIPHER_CTX_free comes from the loaded
// library.
struct CipherCtxFree {
    const OpenSsl::CryptoFunctions* crypto;
    void operator()(EVP_CIPHER_CTX* c) const { crypto->EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

const unsigned char* Bytes(const QByteArray& a) { return reinterpret_cast<const unsigned char*>(a.constData()); }

} // namespace

QString KeyFilePath()
{
    const QString dir = Directory();
    // Empty when no folder is known, which LoadKey reports as an error.
    return dir.isEmpty() ? QString() : dir + QStringLiteral("/protection.key");
}

void SetKeyDirectoryForTesting(const QString& directory)
{
    g_directory = directory;
    // The cached key is zeroed before it is dropped.
    if (g_key)
        Wipe(g_key->data(), g_key->size());
    g_key.reset();
    g_keyPath.clear();
}

bool Protect(const QByteArray& plain, const QByteArray& entropy, QByteArray* blob, QString* error, QString* replaced)
{
    // Cleared up front, so a reason left over from an earlier call never survives one that did not
    // replace the key.
    if (replaced)
        replaced->clear();
    const OpenSsl::CryptoFunctions* crypto = Crypto(error);
    if (!crypto)
        return false;
    const Key* key = LoadKey(true, error, replaced);
    if (!key)
        return false;
    // One buffer for the whole blob: a 10-byte secret gives 4 + 12 + 10 + 16 = 42 bytes.
    QByteArray out(kHeaderBytes + kNonceBytes + plain.size() + kTagBytes, Qt::Uninitialized);
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    std::memcpy(o, kHeader, kHeaderBytes);
    unsigned char* nonce = o + kHeaderBytes;
    unsigned char* cipher = nonce + kNonceBytes;
    unsigned char* tag = cipher + plain.size();
    if (crypto->RAND_bytes(nonce, kNonceBytes) != 1) {
        Fail(error, QStringLiteral("no random bytes for a nonce"));
        return false;
    }
    CipherCtx ctx(crypto->EVP_CIPHER_CTX_new(), CipherCtxFree{crypto});
    int len = 0;
    // The cipher is chosen first, then the 12-byte nonce length set, then key and nonce given; the
    // header and entropy go in as authenticated data with a null output. Empty inputs skip their
    // update, and Final writes after the bytes already produced.
    bool ok =
        ctx && crypto->EVP_EncryptInit_ex(ctx.get(), crypto->EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        crypto->EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
        crypto->EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key->data(), nonce) == 1 &&
        crypto->EVP_EncryptUpdate(ctx.get(), nullptr, &len, o, kHeaderBytes) == 1 &&
        (entropy.isEmpty() ||
         crypto->EVP_EncryptUpdate(ctx.get(), nullptr, &len, Bytes(entropy), int(entropy.size())) == 1) &&
        (plain.isEmpty() || crypto->EVP_EncryptUpdate(ctx.get(), cipher, &len, Bytes(plain), int(plain.size())) == 1) &&
        crypto->EVP_EncryptFinal_ex(ctx.get(), cipher + (plain.isEmpty() ? 0 : len), &len) == 1 &&
        crypto->EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag) == 1;
    if (!ok) {
        Fail(error, QStringLiteral("encryption failed"));
        return false;
    }
    *blob = out;
    return true;
}

bool Unprotect(const QByteArray& blob, const QByteArray& entropy, QByteArray* plain, QString* error)
{
    // The shortest blob is 32 bytes, the seal of an empty secret.
    if (blob.size() < kHeaderBytes + kNonceBytes + kTagBytes) {
        Fail(error, QStringLiteral("protected data is too short"));
        return false;
    }
    // The first three bytes and the version byte are checked separately, to give different
    // reasons.
    if (std::memcmp(blob.constData(), kHeader, 3) != 0) {
        Fail(error, QStringLiteral("not protected data"));
        return false;
    }
    if (blob.at(3) != kHeader[3]) {
        Fail(error, QStringLiteral("protected data of an unknown version"));
        return false;
    }
    const OpenSsl::CryptoFunctions* crypto = Crypto(error);
    if (!crypto)
        return false;
    // Never creates a key: data sealed under a missing key cannot be opened by a new one.
    const Key* key = LoadKey(false, error);
    if (!key)
        return false;
    const unsigned char* b = Bytes(blob);
    const unsigned char* nonce = b + kHeaderBytes;
    const unsigned char* cipher = nonce + kNonceBytes;
    const int cipherBytes = int(blob.size()) - kHeaderBytes - kNonceBytes - kTagBytes;
    unsigned char tag[kTagBytes];
    // The tag is the last 16 bytes, copied out for EVP_CTRL_GCM_SET_TAG.
    std::memcpy(tag, cipher + cipherBytes, kTagBytes);

    QByteArray out(cipherBytes, Qt::Uninitialized);
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    CipherCtx ctx(crypto->EVP_CIPHER_CTX_new(), CipherCtxFree{crypto});
    int len = 0;
    // Mirrors Protect: the same header bytes and entropy must go in as authenticated data, in the
    // same order, or the tag check in EVP_DecryptFinal_ex fails.
    bool ok = ctx && crypto->EVP_DecryptInit_ex(ctx.get(), crypto->EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              crypto->EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
              crypto->EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key->data(), nonce) == 1 &&
              crypto->EVP_DecryptUpdate(ctx.get(), nullptr, &len, b, kHeaderBytes) == 1 &&
              (entropy.isEmpty() ||
               crypto->EVP_DecryptUpdate(ctx.get(), nullptr, &len, Bytes(entropy), int(entropy.size())) == 1) &&
              (cipherBytes == 0 || crypto->EVP_DecryptUpdate(ctx.get(), o, &len, cipher, cipherBytes) == 1) &&
              crypto->EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag) == 1 &&
              crypto->EVP_DecryptFinal_ex(ctx.get(), o + (cipherBytes == 0 ? 0 : len), &len) == 1;
    if (!ok) {
        // The decrypted bytes of a blob that failed authentication are wiped, not returned.
        Wipe(out.data(), size_t(out.size()));
        Fail(error, QStringLiteral("protected data does not match this user, its entropy, or was changed"));
        return false;
    }
    *plain = out;
    return true;
}

} // namespace DataProtection
