#include "TestSupport.h"

#include "platform/system/KnownFolders.h"
#include "platform/system/Profile.h"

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

QByteArray Ints(std::initializer_list<int32_t> values)
{
    QByteArray bytes;
    for (int32_t v : values) {
        const uint32_t u = static_cast<uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.append(static_cast<char>((u >> shift) & 0xff));
    }
    return bytes;
}

void IsolateProfile()
{
    Profile::SetDirectoryForTesting(ScratchDir() + QStringLiteral("/profile"));
    // Keys, caches and user data folders stay in the scratch folder too.
    KnownFolders::SetForTesting(KnownFolders::Folder::LocalAppData, ScratchDir() + QStringLiteral("/appdata"));
    KnownFolders::SetForTesting(KnownFolders::Folder::Documents, ScratchDir() + QStringLiteral("/documents"));
}

} // namespace TestSupport
