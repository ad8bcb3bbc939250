/*
 * Reads the limits from the test environment variable, keeping every default unless it holds
 * exactly four positive figures.
 */
#include "foundation/QJCloudLimits.h"

#include <QList>
#include <QString>

#include <limits>

QJCloudLimits QJCloudLimits::configured()
{
    // An unset variable splits into one empty part, which fails to parse and gives the defaults.
    const QList<QStringView> parts = QStringView(qEnvironmentVariable("CAIRNS_TEST_CLOUD_LIMITS")).split(u',');
    QList<qint64> figures;
    for (const QStringView part : parts) {
        bool ok = false;
        const qint64 figure = part.toLongLong(&ok);
        if (!ok || figure <= 0 || figure > std::numeric_limits<int>::max())
            return {};
        figures << figure;
    }
    if (figures.size() != 4)
        return {};
    return {int(figures[0]), int(figures[1]), int(figures[2]), figures[3]};
}
