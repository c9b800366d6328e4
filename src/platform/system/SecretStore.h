#pragma once
// Where a secret of this user (the SMTP password) is kept: in the desktop's
// keyring (the Secret Service of the session bus, through QtKeychain) when
// one runs, otherwise sealed by DataProtection in a profile value.
//
// CSecretStore reads the file first and then the keyring: a copy in the file
// is the newest one, since a write to the keyring drops the file's copy and
// a write that the keyring did not take goes to the file. It writes to the
// keyring only when the keyring can take it at once without asking the user
// anything (a keyring of the user already exists), and to the file otherwise.
//
// User-interface thread only. A keyring read runs the event loop until the
// keyring answers (it may show its own unlock prompt) or kKeyringWaitMs pass;
// ReadAsync does not wait: it hands the answer over later instead, so that a
// slow or locked keyring holds up nothing but the secret itself. A write
// waits a moment at most (kKeyringProbeMs to ask, kKeyringWriteWaitMs to
// write) and otherwise goes to the file.
// Secrets never go to the log; errors carry reasons only.
#include <QByteArray>
#include <QDBusConnection>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QObject;

class ISecretStore {
public:
    enum class ReadResult { Found, Missing, Failed };
    // Whether a write would be taken now without asking the user anything.
    enum class Readiness {
        Ready,
        Absent,          // no store to write to
        NeedsNewKeyring, // a keyring service runs but has no keyring yet (it would ask for a password)
        NoAnswer,        // the store did not answer within a moment
    };
    // What a read found: the secret when Found, the reason when Failed.
    struct Answer {
        ReadResult result = ReadResult::Missing;
        QString secret;
        QString error;
        // Failed because the store did not answer at all (a keyring that
        // hangs): whether it holds a secret is not known.
        bool noAnswer = false;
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
    // Asks whether a write would be taken now; this one: when it is available.
    virtual Readiness ReadyToWrite() { return IsAvailable() ? Readiness::Ready : Readiness::Absent; }
};

// One entry (service, key) of the Secret Service keyring.
class CKeyringSecretStore : public ISecretStore {
public:
    static constexpr int kKeyringWaitMs = 60000;
    // How long a write waits for the keyring to say whether it can take a
    // secret, and then for the keyring to take it.
    static constexpr int kKeyringProbeMs = 1000;
    static constexpr int kKeyringWriteWaitMs = 3000;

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
    // (kKeyringWaitMs) answers Failed with noAnswer (the keyring library
    // itself waits for a keyring that hangs without end).
    void ReadAsync(QObject* context, AnswerCallback done) override;
    // Waits kKeyringWriteWaitMs at most.
    bool Write(const QString& secret, QString* error) override;
    bool Remove(QString* error) override;
    // Asks the Secret Service, waiting kKeyringProbeMs at most, whether it
    // runs and holds a default keyring (one a write goes to without asking
    // the user for a new keyring's password).
    Readiness ReadyToWrite() override;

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
    // Why the last Write made a new key (the key file in place could not be
    // used); empty when it did not. Cleared by taking it.
    QString TakeKeyReplacement() { return std::exchange(m_keyReplaced, QString()); }

private:
    QString m_keyReplaced;
    QString m_section;
    QString m_name;
    std::function<QByteArray()> m_entropy;
};

// The keyring when it runs, the file otherwise.
class CSecretStore {
public:
    enum class Place { Keyring, File, Nowhere };
    struct Answer : ISecretStore::Answer {
        Place from = Place::Nowhere;       // where the secret was found
        Place unreadable = Place::Nowhere; // Failed: where a copy could not be read
    };

    CSecretStore(ISecretStore& keyring, ISecretStore& file) : m_keyring(keyring), m_file(file) {}

    // The file's secret when it has one, else the keyring's. `from` tells
    // where it was found (Nowhere: missing or unreadable). Failed when
    // neither has it and either the file's copy could not be unsealed or
    // the keyring could not be read (a secret may well be kept there).
    ISecretStore::ReadResult Read(QString* secret, Place* from = nullptr, QString* error = nullptr);
    // The same without waiting for the keyring (see ISecretStore::ReadAsync);
    // the keyring is not asked when the file has the secret.
    void ReadAsync(QObject* context, std::function<void(const Answer&)> done);
    // Where the secret went; Nowhere when neither store took it. *keyring
    // tells why it did not go to the keyring.
    Place Write(const QString& secret, QString* error = nullptr, ISecretStore::Readiness* keyring = nullptr);

private:
    // The answer, given what the file and the keyring answered.
    static Answer Complete(const ISecretStore::Answer& file, const ISecretStore::Answer& keyring);

    ISecretStore& m_keyring;
    ISecretStore& m_file;
};
