#pragma once
// Where a secret of this user (the SMTP password) is kept: in the desktop's
// keyring (the Secret Service of the session bus, through QtKeychain) when
// one runs, otherwise sealed by DataProtection in a profile value.
//
// CSecretStore reads the keyring first and then the file, so that a secret
// stored before the keyring ran is still found; it writes to the keyring when
// it runs (and then drops the file's copy, so that no stale secret is left
// behind) and to the file otherwise.
//
// User-interface thread only. A keyring call runs the event loop until the
// keyring answers (it may show its own unlock prompt) or kKeyringWaitMs pass;
// ReadAsync does not wait: it hands the answer over later instead, so that a
// slow or locked keyring holds up nothing but the secret itself.
// Secrets never go to the log; errors carry reasons only.
#include <QByteArray>
#include <QDBusConnection>
#include <QString>

#include <functional>
#include <optional>

class QObject;

class ISecretStore {
public:
    enum class ReadResult { Found, Missing, Failed };
    // What a read found: the secret when Found, the reason when Failed.
    struct Answer {
        ReadResult result = ReadResult::Missing;
        QString secret;
        QString error;
    };
    using AnswerCallback = std::function<void(const Answer&)>;

    virtual ~ISecretStore() = default;
    // Whether the store can be used at all now.
    virtual bool IsAvailable() const = 0;
    virtual ReadResult Read(QString* secret, QString* error) = 0;
    // Reads without waiting: `done` is called once, from the event loop of
    // the user-interface thread, never before this returns, and not at all
    // once `context` is gone. A store that is not there answers Missing.
    // This one reads now (a store that answers at once) and hands it over.
    virtual void ReadAsync(QObject* context, AnswerCallback done);
    virtual bool Write(const QString& secret, QString* error) = 0;
    // Removing a secret that is not there succeeds.
    virtual bool Remove(QString* error) = 0;
};

// One entry (service, key) of the Secret Service keyring.
class CKeyringSecretStore : public ISecretStore {
public:
    static constexpr int kKeyringWaitMs = 60000;

    CKeyringSecretStore(QString service, QString key);

    // Whether this build can reach a keyring at all (QtKeychain built in).
    static bool IsBuiltIn();

    // Available when QtKeychain was built in and the bus in force (the
    // session bus unless a test set another) has org.freedesktop.secrets
    // running or can start it.
    bool IsAvailable() const override;
    ReadResult Read(QString* secret, QString* error) override;
    // Asks the bus whether a Secret Service runs and then the keyring, all
    // without waiting; a keyring that has not answered within the wait
    // (kKeyringWaitMs) answers Failed.
    void ReadAsync(QObject* context, AnswerCallback done) override;
    bool Write(const QString& secret, QString* error) override;
    bool Remove(QString* error) override;

    // How long a read waits for the keyring; std::nullopt restores
    // kKeyringWaitMs. Tests shorten it.
    static void SetWaitForTesting(std::optional<int> ms);

    // The bus asked whether a Secret Service runs; std::nullopt restores the
    // session bus. Tests point it at a bus without one (or never connected)
    // so that no test touches the keyring of the user running it.
    static void SetBusForTesting(std::optional<QDBusConnection> bus);

private:
    QString m_service;
    QString m_key;
};

// A profile value (section, name) holding the secret sealed with
// DataProtection under the entropy the caller makes (asked anew each time).
// The sealed text is the secret's UTF-8 bytes and a terminating zero.
class CProtectedFileSecretStore : public ISecretStore {
public:
    CProtectedFileSecretStore(QString section, QString name, std::function<QByteArray()> entropy);

    bool IsAvailable() const override { return true; }
    ReadResult Read(QString* secret, QString* error) override;
    bool Write(const QString& secret, QString* error) override;
    bool Remove(QString* error) override;

private:
    QString m_section;
    QString m_name;
    std::function<QByteArray()> m_entropy;
};

// The keyring when it runs, the file otherwise.
class CSecretStore {
public:
    enum class Place { Keyring, File, Nowhere };
    struct Answer : ISecretStore::Answer {
        Place from = Place::Nowhere; // where the secret was found
    };

    CSecretStore(ISecretStore& keyring, ISecretStore& file) : m_keyring(keyring), m_file(file) {}

    // The keyring's secret when it has one, else the file's. `from` tells
    // where it was found (Nowhere: missing or unreadable). Failed when the
    // file has no copy and either the file's copy could not be unsealed or
    // the keyring could not be read (a secret may well be kept there).
    ISecretStore::ReadResult Read(QString* secret, Place* from = nullptr, QString* error = nullptr);
    // The same without waiting for the keyring (see ISecretStore::ReadAsync).
    void ReadAsync(QObject* context, std::function<void(const Answer&)> done);
    // Where the secret went; Nowhere when neither store took it.
    Place Write(const QString& secret, QString* error = nullptr);

private:
    // The answer, given what the keyring answered (Missing when it does not run).
    Answer Complete(const ISecretStore::Answer& keyring);

    ISecretStore& m_keyring;
    ISecretStore& m_file;
};
