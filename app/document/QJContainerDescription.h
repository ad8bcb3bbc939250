#pragma once

#include "framework/QJContainerData.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <memory>
#include <vector>

// One page container as the host keeps it on disk and hands it across the
// framework boundary. In the document it is a folder: "filling.plist" (the
// container's filling, binary, written by the framework and carried here byte
// for byte), "files/<name>" and "subsandwiches/<name>/", each of the latter a
// container folder again. In memory the files are named by absolute path.
// Across the boundary it travels as QJContainerData, the filling as its bytes.
struct QJContainerDescription
{
    QString name; // the sub-container's name; empty for a page's container
    QString type;
    QByteArray filling;
    QMap<QString, QString> files;
    std::vector<QJContainerDescription> subsandwiches;

    // The form the framework reads; it shares the filling's bytes.
    std::unique_ptr<QJOwnedContainerData> toData() const;
    // Missing parts, names that are no plain file name and nesting deeper than
    // the limit make the data invalid: *error says why, false.
    static bool fromData(const QJContainerData &data, QJContainerDescription *description, QString *error,
                         int depth = 0);

    // A single file-name component: not empty, not "." or "..", no "/" or NUL.
    static bool isPlainName(const QString &name);
    // How deep sub-containers may nest inside a page's container.
    static constexpr int maximumNesting = 8;
};
