/*
 * Keeps one process-wide view factory in a function-local static; factory() hands out its raw
 * pointer and setFactory() replaces it.
 */
#include "page/QJPageViews.h"

namespace {

std::shared_ptr<QJPageViews::Factory> &installedFactory()
{
    static std::shared_ptr<QJPageViews::Factory> factory;
    return factory;
}

} // namespace

QJPageViews::Factory *QJPageViews::factory()
{
    return installedFactory().get();
}

void QJPageViews::setFactory(std::shared_ptr<Factory> factory)
{
    installedFactory() = std::move(factory);
}
