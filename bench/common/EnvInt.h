#pragma once
// A benchmark's setting from its environment (KESTRUM_BENCH_ROUNDS...): the
// variable's whole number when it is above 0, else `fallback`.
#include <QtGlobal>

inline int EnvInt(const char* name, int fallback)
{
    const int v = qEnvironmentVariableIntValue(name);
    return v > 0 ? v : fallback;
}
