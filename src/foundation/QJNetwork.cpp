#include "foundation/QJNetwork.h"

#include "foundation/QJDeferredLibrary.h"

// Defined only where the network code is linked in; the framework opens the
// library that holds it instead.
extern "C" QJNetwork *QJCairnsKitNetwork() __attribute__((weak));

QJNetwork *QJNetwork::shared(QString *error)
{
    if (QJCairnsKitNetwork)
        return QJCairnsKitNetwork();
    static QJDeferredLibrary library(QJ_NETWORK_LIBRARY_FILE, QJDeferredLibrary::Place::BesideTheFramework);
    static QJNetwork *const opened = [] {
        QJNetwork *(*entry)() = nullptr;
        return library.resolve(entry, "QJCairnsKitNetwork") ? entry() : nullptr;
    }();
    if (!opened)
        *error = QStringLiteral("the network library %1 could not be loaded: %2").arg(library.fileName(),
                                                                                     library.reason());
    return opened;
}
