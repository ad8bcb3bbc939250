#include "foundation/QJNetwork.h"

#include "foundation/QJDeferredLibrary.h"
#include "foundation/QJLog.h"

#include <atomic>

// Defined only where the network code is linked in; the framework opens the
// library that holds it instead.
extern "C" QJNetwork *QJCairnsKitNetwork() __attribute__((weak));

namespace {

// The network once shared() has handed it out.
std::atomic<QJNetwork *> used{nullptr};

} // namespace

QJNetwork *QJNetwork::shared(QString *error)
{
    if (QJCairnsKitNetwork) {
        used = QJCairnsKitNetwork();
        return used;
    }
    static QJDeferredLibrary library(QJ_NETWORK_LIBRARY_FILE, QJDeferredLibrary::Place::BesideTheFramework);
    static QJNetwork *const opened = [] {
        QJNetwork *(*entry)() = nullptr;
        return library.resolve(entry, "QJCairnsKitNetwork") ? entry() : nullptr;
    }();
    if (opened)
        used = opened;
    else
        *error = QStringLiteral("the network library %1 could not be loaded: %2").arg(library.fileName(),
                                                                                     library.reason());
    return opened;
}

void QJNetwork::endIfUsed(int waitMs)
{
    QJNetwork *network = used.load();
    if (network && !network->end(waitMs))
        QJLog::log("network", QStringLiteral("the network's threads did not end within %1 ms").arg(waitMs));
}
