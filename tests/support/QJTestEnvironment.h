#pragma once

#include <QTemporaryDir>

// What every test program sets up before its application object: private
// data, cache and configuration folders so that no test reads or writes the
// real home folder, and the build's resource and source folders unless the
// environment names others. Kept for the program's life.
class QJTestEnvironment
{
public:
    QJTestEnvironment();
    bool isValid() const { return m_home.isValid(); }

private:
    QTemporaryDir m_home;
};
