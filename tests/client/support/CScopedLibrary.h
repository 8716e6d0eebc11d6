#pragma once

#include "ILuLibAPIInterface.h"

#include <QString>

namespace lulib::test {

// The library for one test case, stopped again at its end.
class CScopedLibrary
{
public:
    CScopedLibrary();
    ~CScopedLibrary();

    CScopedLibrary(const CScopedLibrary&) = delete;
    CScopedLibrary& operator=(const CScopedLibrary&) = delete;

    // Searches the given connections and returns the controller whose first
    // connection parameter (address or port) is connection; null if none.
    ILuController Find(unsigned int connectionTypes, const QString& connection) const;

    void SetOperationTimeout(double seconds) const;

    ILuLibAPIValue api;
};

} // namespace lulib::test
