// Reads arbitrary bytes as a gateway file and as a notifier file; whatever
// loads must give usable gateways and notifiers that write and read back.
// links: alerts
#include "alerts/Gateways.h"
#include "core/Notifier.h"
#include "core/NotifierFile.h"
#include "core/ControlFile.h"
#include "core/ModeFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    {
        CMemoryFile file(bytes);
        QList<CGatewayData> gateways;
        if (LoadGatewaysFrom(file, gateways))
            for (const CGatewayData& g : gateways) {
                const QString address = FormatGatewayAddress(g.m_template, "555-1234");
                if (!address.contains("5551234") || !address.contains('@') || address.contains("%s"))
                    __builtin_trap();
            }
    }
    {
        CMemoryFile file(bytes);
        CNotifierList list;
        if (ReadNotifiersFrom(file, list) == NotifierFileOk) {
            CControlFile again;
            WriteNotifierGroups(list, again);
            CNotifierList back;
            if (ReadNotifierGroups(back, again) != NotifierRecordsResult::Read || back.size() != list.size())
                __builtin_trap();
        }
    }
    return 0;
}
