#include "TestSupport.h"

#include "platform/Profile.h"

#include <memory>

namespace {
std::unique_ptr<QTemporaryDir> g_scratch;
}

namespace TestSupport {

QString ScratchDir()
{
    if (!g_scratch)
        g_scratch = std::make_unique<QTemporaryDir>();
    return g_scratch->path();
}

void IsolateProfile()
{
    Profile::SetDirectoryForTesting(ScratchDir() + QStringLiteral("/profile"));
}

} // namespace TestSupport
