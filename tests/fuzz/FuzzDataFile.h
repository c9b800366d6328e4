#pragma once
// The set-up the data-file harnesses share: the fuzz input read as a whole
// file, with the load errors it causes by design kept out of any dialog.
#include "core/DataLoadError.h"
#include "core/ModeFile.h"

#include <cstddef>
#include <cstdint>

// Loads the input into an empty element database or converter category;
// true when it loaded.
template <class Data>
bool LoadFuzzInput(Data& target, const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        SetDataLoadErrorHandler([](const CDataLoadError&) {});
        return true;
    }();
    (void)quiet;
    CMemoryFile file(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return target.LoadFrom(file) == Data::LOAD_DONE;
}
