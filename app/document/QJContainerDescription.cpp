/*
 * Converts a page container between its in-memory description and the QJContainerData the
 * framework reads and writes. toData builds an owned copy, recursing through subsandwiches;
 * fromData walks the framework's data the other way, checking each file and sub-container name
 * with isPlainName and refusing nesting beyond maximumNesting, so a description read back names
 * only single components and has bounded depth.
 */
#include "document/QJContainerDescription.h"

#include <limits>

namespace {

// Null becomes a null QString, which isPlainName refuses as empty.
QString textOf(const char *utf8)
{
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

} // namespace

std::unique_ptr<QJOwnedContainerData> QJContainerDescription::toData() const
{
    auto data = std::make_unique<QJOwnedContainerData>(name, type, filling, files);
    for (const QJContainerDescription &sub : subsandwiches)
        data->addSubsandwich(sub.toData());
    return data;
}

bool QJContainerDescription::fromData(const QJContainerData &data, QJContainerDescription *description,
                                      QString *error, int depth)
{
    // depth is 0 for the page's container, so with maximumNesting 8 the levels 0 through 8 are
    // accepted and a ninth sub-level fails.
    if (depth > maximumNesting) {
        *error = QStringLiteral("sub-containers nest deeper than %1 levels").arg(maximumNesting);
        return false;
    }
    // The size check keeps the qsizetype cast below from wrapping.
    if (!data.filling || data.fillingSize > size_t(std::numeric_limits<qsizetype>::max())) {
        *error = QStringLiteral("a container description lacks its filling, files or sub-containers");
        return false;
    }
    description->type = textOf(data.type);
    description->filling = QByteArray(data.filling, qsizetype(data.fillingSize));
    for (size_t i = 0; i < data.fileCount; ++i) {
        const QString name = textOf(data.fileNames[i]);
        if (!isPlainName(name) || !data.filePaths[i]) {
            *error = QStringLiteral("a container names a file '%1' that is no plain file name").arg(name);
            return false;
        }
        description->files.insert(name, textOf(data.filePaths[i]));
    }
    for (size_t i = 0; i < data.subsandwichCount; ++i) {
        const QJContainerData *subData = data.subsandwiches[i];
        QJContainerDescription sub;
        // A null sub-container entry gets an empty name, which isPlainName refuses before *subData
        // is dereferenced.
        sub.name = subData ? textOf(subData->name) : QString();
        if (!isPlainName(sub.name)) {
            *error = QStringLiteral("a container names a sub-container '%1' that is no plain file name").arg(sub.name);
            return false;
        }
        if (!fromData(*subData, &sub, error, depth + 1))
            return false;
        description->subsandwiches.push_back(std::move(sub));
    }
    return true;
}

bool QJContainerDescription::isPlainName(const QString &name)
{
    // For example "a.b" passes while "", "..", "a/b" and a name holding NUL fail.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}
