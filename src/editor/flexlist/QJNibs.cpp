/*
 * Keeps one process-wide table from form name to loader. Registering a name again replaces its
 * loader, and loading runs the loader found against the owner.
 */
#include "editor/flexlist/QJNibs.h"

#include "foundation/QJLog.h"

#include <QHash>

namespace {

QHash<QString, QJNibs::Loader> &loaders()
{
    // A function-local static, so registrations made while files load find the table already
    // built.
    static QHash<QString, QJNibs::Loader> table;
    return table;
}

} // namespace

bool QJNibs::registerNib(const QString &name, Loader loader)
{
    loaders().insert(name, std::move(loader));
    return true;
}

bool QJNibs::load(const QString &name, QJViewController &owner)
{
    const auto found = loaders().constFind(name);
    if (found == loaders().cend()) {
        QJLog::log("loadNib", QStringLiteral("no form named %1").arg(name));
        return false;
    }
    if (!(*found)(owner)) {
        QJLog::log("loadNib", QStringLiteral("the form %1 could not be connected to its owner").arg(name));
        return false;
    }
    return true;
}
