#pragma once

#include "kit/library/LibController.h"
#include "kit/QJSlice.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

// The sample bundles and our hostile fixtures, registered with the block lookup
// for the lifetime of the object.
class QJInstantiationFixtures
{
public:
    QJInstantiationFixtures()
    {
        LibController::addItemsInFolder(examplesFolder());
        LibController::addItemsInFolder(fixturesFolder());
    }
    ~QJInstantiationFixtures() { LibController::removeAllItems(); }
    QJInstantiationFixtures(const QJInstantiationFixtures &) = delete;
    QJInstantiationFixtures &operator=(const QJInstantiationFixtures &) = delete;

    // The repository: the environment's, else the one this header lies in
    // (three folders up), so that a test run without the variable still finds it.
    static QString sourceFolder()
    {
        const QString fromHere = QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath(QStringLiteral("../.."));
        return qEnvironmentVariable("CAIRNS_SOURCE_DIR", QDir::cleanPath(fromHere));
    }
    static QString examplesFolder() { return sourceFolder() + QStringLiteral("/examples/blocks"); }
    static QString fixturesFolder() { return sourceFolder() + QStringLiteral("/tests/fixtures/instantiation"); }
    static std::shared_ptr<QJSlice> fixture(const QString &name)
    {
        return QJSlice::sliceWithPath(QDir(fixturesFolder()).filePath(name + QStringLiteral(".cairn")));
    }
    static std::shared_ptr<QJSlice> example(const QString &name)
    {
        return QJSlice::sliceWithPath(QDir(examplesFolder()).filePath(name + QStringLiteral(".cairn")));
    }
};
