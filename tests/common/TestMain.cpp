// Shared main of every test binary: a QApplication on the offscreen platform,
// the registry profile in a temporary folder, then GoogleTest (or the second
// process a test asked for).
#include "TestSupport.h"

#include "platform/system/SecretStore.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // No test reaches the keyring of the user running it: a bus never
    // connected has no Secret Service.
    CKeyringSecretStore::SetBusForTesting(QDBusConnection(QStringLiteral("kestrum-no-keyring")));
    return TestSupport::RunTests();
}
