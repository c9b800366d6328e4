// links: foundation
// Writing and reading 100 000 mixed records through the record container,
// beside QDataStream writing and reading the same values, in one run.
#include "core/ControlFile.h"

#include <QBuffer>
#include <QDataStream>
#include <benchmark/benchmark.h>

namespace {

// kRecords counts every record, so each of the four kinds gets kRecords / 4 = 25 000 values and
// each loop below runs 25 000 passes of four records.
constexpr int kRecords = 100000;

// The four vectors have equal length, and index i across all four gives one pass: an int, a text,
// a time and a double record.
struct Values {
    std::vector<int32_t> ints;
    std::vector<QString> texts;
    std::vector<CMsTime> times;
    std::vector<double> doubles;
    // For i = 3 the constructor stores 3 * 7919 = 23757, "Step 3 of the protocol", a time one base
    // second plus 3 with 3 ms, and 0.375; i % 1000 keeps the milliseconds within 0..999.
    Values()
    {
        for (int i = 0; i < kRecords / 4; ++i) {
            ints.push_back(i * 7919);
            texts.push_back(QStringLiteral("Step %1 of the protocol").arg(i));
            times.push_back(CMsTime(1700000000 + i, i % 1000));
            doubles.push_back(i * 0.125);
        }
    }
};

// The function-local static is built on the first call; each benchmark calls it before its timed
// loop, so building the values is never measured.
const Values& TheValues()
{
    static const Values v;
    return v;
}

// Adds the records in a fixed key order 101, 102, 103, 104 per pass, then saves the container into
// memory and returns its bytes; BM_ContainerRead asks for them back in that same order.
QByteArray WriteContainer(const Values& v)
{
    CControlFile cf;
    for (size_t i = 0; i < v.ints.size(); ++i) {
        cf.AddData(&v.ints[i], CF_TYPE_INT, 101);
        cf.AddData(&v.texts[i], CF_TYPE_TEXT, 102);
        cf.AddData(&v.times[i], CF_TYPE_TIME, 103);
        cf.AddData(&v.doubles[i], CF_TYPE_DOUBLE, 104);
    }
    CMemoryFile f;
    // Presizes the output to 4 MiB before the save.
    f.Reserve(4 * 1024 * 1024);
    cf.Save(f);
    return f.Data();
}

// Writes each value as a key, a type and the value itself; a time goes out as a qint64 of seconds
// followed by a qint32 of milliseconds.
QByteArray WriteStream(const Values& v)
{
    QByteArray data;
    data.reserve(8 * 1024 * 1024);
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QDataStream s(&buffer);
    // The reader at BM_DataStreamRead sets the same byte order; if the two differ, every number
    // reads back byte-swapped.
    s.setByteOrder(QDataStream::LittleEndian);
    for (size_t i = 0; i < v.ints.size(); ++i) {
        s << qint32(101) << qint32(CF_TYPE_INT) << v.ints[i];
        s << qint32(102) << qint32(CF_TYPE_TEXT) << v.texts[i];
        s << qint32(103) << qint32(CF_TYPE_TIME) << qint64(v.times[i].seconds) << qint32(v.times[i].milliseconds);
        s << qint32(104) << qint32(CF_TYPE_HPA) << v.doubles[i];
    }
    buffer.close();
    return data;
}

void BM_ContainerWrite(benchmark::State& state)
{
    const Values& v = TheValues();
    // DoNotOptimize keeps the returned bytes alive, so the compiler cannot drop the whole write.
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteContainer(v));
}

void BM_DataStreamWrite(benchmark::State& state)
{
    const Values& v = TheValues();
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteStream(v));
}

void BM_ContainerRead(benchmark::State& state)
{
    // The input is written once, outside the timing; each iteration then loads it afresh and reads
    // all 25 000 passes.
    const QByteArray data = WriteContainer(TheValues());
    for (auto _ : state) {
        CMemoryFile f(data);
        CControlFile cf;
        cf.Load(f);
        int64_t sum = 0;
        int32_t i;
        QString t;
        CMsTime tm;
        double d;
        for (int k = 0; k < kRecords / 4; ++k) {
            cf.GetData(&i, CF_TYPE_INT, 101);
            cf.GetData(&t, CF_TYPE_TEXT, 102);
            cf.GetData(&tm, CF_TYPE_TIME, 103);
            cf.GetData(&d, CF_TYPE_DOUBLE, 104);
            // Summing every value read and passing the sum to DoNotOptimize keeps the reads from
            // being optimised away.
            sum += i + t.size() + tm.milliseconds + static_cast<int64_t>(d);
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_DataStreamRead(benchmark::State& state)
{
    // Not const, because QBuffer takes a pointer to the array.
    QByteArray data = WriteStream(TheValues());
    for (auto _ : state) {
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QDataStream s(&buffer);
        s.setByteOrder(QDataStream::LittleEndian);
        int64_t sum = 0;
        qint32 key, type, i, ms;
        qint64 secs;
        QString t;
        double d;
        for (int k = 0; k < kRecords / 4; ++k) {
            // The reads must follow the write order exactly; key and type are read into the same
            // variables and ignored.
            s >> key >> type >> i;
            s >> key >> type >> t;
            s >> key >> type >> secs >> ms;
            s >> key >> type >> d;
            sum += i + t.size() + ms + static_cast<int64_t>(d);
        }
        benchmark::DoNotOptimize(sum);
    }
}

} // namespace

BENCHMARK(BM_ContainerWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataStreamWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContainerRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataStreamRead)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
