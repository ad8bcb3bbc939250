#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

// A regular file held in memory, as the platform's file wrapper holds one: the
// name it prefers and its bytes.
struct QJFileWrapper
{
    QString preferredFilename;
    QByteArray regularFileContents;

    // The file as styled text carries an attachment, the form the HTML
    // exporter writes as a picture: "name" and "data".
    QVariantMap attachmentValue() const
    {
        return {{QStringLiteral("name"), preferredFilename}, {QStringLiteral("data"), regularFileContents}};
    }
};
