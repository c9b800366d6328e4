// Main of the test binaries for code without windows: a QCoreApplication (no
// windowing platform is loaded), the registry profile in a temporary folder,
// then GoogleTest (or the second process a test asked for).
#include "TestSupport.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return TestSupport::RunTests();
}
