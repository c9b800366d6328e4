#pragma once
// Helpers shared by the test binaries.
#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <initializer_list>

#include "platform/base/Clock.h"

namespace TestSupport {

// The little-endian bytes of the given 32-bit integers, as the files store them.
QByteArray Ints(std::initializer_list<int32_t> values);

// The longest a test waits for something to happen before it fails. Generous,
// since a loaded machine may be slow; a passing test never waits this long.
constexpr int kWaitMs = 10000;

// Runs the event loop until `done` holds or `timeoutMs` pass and returns
// whether it holds. Every wait for an event goes through here, inside a
// GoogleTest assertion: ASSERT_TRUE(TestSupport::WaitFor([&] { ... })).
bool WaitFor(const std::function<bool()>& done, int timeoutMs = kWaitMs);

// Delivers the events already posted, deferred deletions included, without
// waiting for anything new.
void DeliverPosted();

// Runs the event loop for `ms` or longer. Only for showing that something
// does NOT happen within a time; never to wait for something that should.
void RunEventsFor(int ms);

// A second process a test starts from its own binary, kept out of the test
// list: when the environment names it (kChildVariable), main runs its entry
// instead of the tests and exits with what the entry returns. Declared at file
// scope: `const TestSupport::ChildEntry child("name", [] { ...; return 0; });`
constexpr const char* kChildVariable = "KESTRUM_TEST_CHILD";
// The exit code of a child that cannot run here (ctest's skip code).
constexpr int kChildSkipped = 77;
// Writes why a child failed to its standard error and returns its exit code, 1.
int ChildFailed(const QString& why);
class ChildEntry {
public:
    ChildEntry(const char* name, std::function<int()> entry);
    // Runs the entry the environment names; false when it names none.
    static bool RunSelected(int* exitCode);
};

// Runs the child entry `name` of this binary under a session bus of its own
// with gnome-keyring's Secret Service started and unlocked (no prompt), the
// keyring's files in a temporary home. Returns the child's exit code and its
// standard error in *output; -1 with the reason in *skipped when
// dbus-run-session or gnome-keyring-daemon is not installed.
int RunChildWithKeyring(const char* name, QString* output, QString* skipped);

// Runs the child entry `name` of this binary in the environment `env` and
// returns its exit code (1 when it does not end within a minute), with its
// standard output and standard error.
int RunChild(const char* name, QProcessEnvironment env, QByteArray* output, QByteArray* errors);

// Points the registry profile, local application data and Documents at a
// fresh temporary folder for this process, and the keyring at no bus.
void IsolateProfile();
// The temporary folder of this process (profile, scratch files).
QString ScratchDir();
// What a main does once GoogleTest and the application object are set up:
// isolates the profile, then runs the child entry the environment names or
// every test; returns the exit code.
int RunTests();

// Installs a FixedClock for the lifetime of the object.
class ScopedClock {
public:
    explicit ScopedClock(ClockReading at = {1700000000, 0}) : m_clock(at) { SetClockForTesting(&m_clock); }
    ~ScopedClock() { SetClockForTesting(nullptr); }
    FixedClock& clock() { return m_clock; }
    void AdvanceMs(int64_t ms) { m_clock.AdvanceMs(ms); }

private:
    FixedClock m_clock;
};

} // namespace TestSupport
