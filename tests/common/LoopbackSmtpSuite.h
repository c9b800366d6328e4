#pragma once
// A test fixture whose suite shares real SMTP servers on loopback, started
// once before the suite's first test with the modes the suite names in its
// SetUpTestSuite (StartServers), each test beginning with an empty log.
#include "LoopbackSmtp.h"

#include <gtest/gtest.h>

class LoopbackSmtpSuite : public ::testing::Test {
protected:
    static void StartServers(const QStringList& modes)
    {
        server = new LoopbackSmtp;
        started = server->Start(modes);
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(started) << server->Error().toStdString();
        server->ClearLog();
    }

    static inline LoopbackSmtp* server = nullptr;
    static inline bool started = false;
};
