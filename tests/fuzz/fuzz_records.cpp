// links: core
// Feeds arbitrary bytes to the record container's reader, the stand-alone
// typed-value readers and the block skippers. Any crash, hang, leak or
// out-of-bounds access is a fault; failing cleanly is the expected outcome.
// Every text read writes back as narrow text that reads the same.
#include "core/ControlFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Any text read from a file is written so that it reads back the same.
void CheckTextRoundTrip(const QString& text)
{
    const NarrowText narrow(text);
    if (DecodeNarrowText(narrow.data(), narrow.size()) != text) {
        std::fprintf(stderr, "check failed: narrow text round trip\n");
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    {
        // Arbitrary bytes as the text of a record.
        const QByteArray head = bytes.left(bytes.indexOf('\0'));
        CheckTextRoundTrip(DecodeNarrowText(head.constData(), head.size()));
    }

    {
        // The container, then every record asked with every type.
        CMemoryFile f(bytes);
        CControlFile cf;
        if (cf.Load(f)) {
            cf.SetKeepRecords(size & 1);
            for (int pass = 0; pass < 2; ++pass) {
                for (int key = 0; key < 8; ++key) {
                    QString text;
                    int32_t i;
                    uint8_t b;
                    uint32_t c;
                    CHPANumber n;
                    CMsTime t;
                    CMsTimeSpan s;
                    QByteArray blob;
                    double d;
                    void* outs[] = {&text, &i, &b, &c, &n, &t, &s, &blob, &d};
                    for (int type = 1; type <= 9; ++type)
                        cf.GetData(outs[type - 1], type, 101 + key);
                    CheckTextRoundTrip(text);
                }
                cf.ResetReadMarks();
            }
            // Whatever was read writes back as a well-formed block.
            CMemoryFile out;
            cf.Save(out);
            out.Rewind();
            CControlFile again;
            again.Load(out);
        }
    }
    {
        // A sequence of untagged values as the lap record reads them.
        CMemoryFile f(bytes);
        int32_t head[2];
        if (f.Read(head, sizeof head) == sizeof head) {
            CMsTime t;
            CMsTimeSpan s;
            QString text;
            int32_t i;
            double d;
            uint8_t b;
            (void)(ReadTimeValue(1, f, t) && ReadTimeSpanValue(1, f, s) && ReadTextValue(1, f, text) &&
                   ReadIntValue(1, f, i) && ReadDoubleFromHPAValue(1, f, d) && ReadByteValue(1, f, b) &&
                   SkipReservedBlock(f));
            CheckTextRoundTrip(text);
        }
    }
    {
        // The sheet reader's skip loop and the signature check.
        CMemoryFile f(bytes);
        CheckFileMagic(f, MAGIC_SHEET);
        for (int k = 0; k < 64 && SkipTypedValue(f); ++k) {
        }
        QByteArray blob;
        ReadBlobValue(f, blob);
    }
    return 0;
}
