#pragma once

#include "kit/LibController.h"
#include "kit/QJSlice.h"

#include <QDir>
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

    static QString examplesFolder()
    {
        return qEnvironmentVariable("CAIRNS_SOURCE_DIR") + QStringLiteral("/examples/blocks");
    }
    static QString fixturesFolder()
    {
        return qEnvironmentVariable("CAIRNS_SOURCE_DIR") + QStringLiteral("/tests/fixtures/instantiation");
    }
    static std::shared_ptr<QJSlice> fixture(const QString &name)
    {
        return QJSlice::sliceWithPath(QDir(fixturesFolder()).filePath(name + QStringLiteral(".cairn")));
    }
    static std::shared_ptr<QJSlice> example(const QString &name)
    {
        return QJSlice::sliceWithPath(QDir(examplesFolder()).filePath(name + QStringLiteral(".cairn")));
    }
};
