#pragma once
// A desktop keyring (gnome-keyring's Secret Service, unlocked) on a private
// session bus, started by the bus only once its gate is open: until then
// every keyring call waits, as it does for a keyring that is slow, locked
// behind its own prompt or hung. The keyring's files live in a temporary
// home, so that a secret written by one child is there for the next.
// Hung: the keyring runs but answers nothing.
// Without a keyring: the Secret Service runs but holds no keyring of the
// user yet (a new user's desktop); storing a secret there would have it ask
// for a new keyring's password.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <initializer_list>

class LateKeyring {
public:
    // The variable naming the gate file in a child's environment.
    static constexpr const char* kGateVariable = "KESTRUM_KEYRING_GATE";

    enum class Kind { Unlocked, WithoutKeyring };
    explicit LateKeyring(Kind kind = Kind::Unlocked);
    ~LateKeyring();
    LateKeyring(const LateKeyring&) = delete;
    LateKeyring& operator=(const LateKeyring&) = delete;

    // Why it cannot run here (no keyring support built in, a tool missing,
    // the bus not started); empty when it runs.
    const QString& Unusable() const { return m_unusable; }
    void OpenGate();
    // The keyring started and then stopped where it stands (SIGSTOP): it
    // keeps its name on the bus and answers nothing, as a hung keyring
    // daemon does. False when it did not start.
    bool Hang();
    // The keyring stopped (the bus starts it again, once the gate opens) and
    // the gate closed.
    bool StopAndCloseGate();
    // Runs the child entry `name` of this binary with the private bus as its
    // session bus; its exit code and standard error, -1 when it did not end
    // within the time.
    int RunChild(const char* name, QString* output, int timeoutMs = 60000);
    // Runs the child `seed` with the keyring running (it stores what the
    // others read), then each of `children` with the keyring stopped and the
    // gate closed. Empty when every child ended with 0, else what each said.
    QString RunSeededChildren(const char* seed, std::initializer_list<const char*> children);

    // In a child: opens the gate its environment names.
    static void OpenGateOfThisChild();

private:
    QTemporaryDir m_dir;
    QProcess m_bus;
    QString m_address;
    QString m_unusable;
    QString Path(const char* name) const { return m_dir.path() + "/" + name; }
    QProcessEnvironment Environment() const;
};
