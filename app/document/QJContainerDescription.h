#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include <vector>

// One page container as the host hands it across the framework boundary and
// keeps it on disk. In the document it is a folder: "filling.plist" (the
// container's filling, binary, written by the framework and carried here byte
// for byte), "files/<name>" and "subsandwiches/<name>/", each of the latter a
// container folder again. In memory the files are named by absolute path.
//
// Across the boundary it travels as JSON, as the other entry points' values do:
//   { "type": text, "filling": base64 text, "files": {name: absolute path},
//     "subsandwiches": {name: the same form} }
struct QJContainerDescription
{
    QString name; // the sub-container's name; empty for a page's container
    QString type;
    QByteArray filling;
    QMap<QString, QString> files;
    std::vector<QJContainerDescription> subsandwiches;

    QJsonObject toJson() const;
    // Missing parts, names that are no plain file name and nesting deeper than
    // the limit make the description invalid: *error says why, false.
    static bool fromJson(const QJsonObject &object, QJContainerDescription *description, QString *error,
                         int depth = 0);

    // A single file-name component: not empty, not "." or "..", no "/" or NUL.
    static bool isPlainName(const QString &name);
    // How deep sub-containers may nest inside a page's container.
    static constexpr int maximumNesting = 8;
};
