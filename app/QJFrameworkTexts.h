#pragma once

#include "framework/QJEntryPoints.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

class QJFrameworkLoader;

// The texts the framework hands to the loader: malloc'd UTF-8 that only the
// framework may free (QJCairnsKitFreeText). Each is taken into a Qt type, or
// kept as it is, and freed here.
class QJFrameworkTexts
{
public:
    // False (with the loader's errorString() set) when the framework has no
    // QJCairnsKitFreeText.
    bool resolve(QJFrameworkLoader &loader);

    // A copy of the text, which is freed; null for null.
    QString take(char *text) const;
    // The JSON in the text, read from its bytes as they are (a page's answer
    // runs to megabytes), then freed; none for null.
    std::optional<QJsonDocument> takeJSON(char *text) const;
    // The text itself, freed when its last holder lets go; null for null.
    std::shared_ptr<const char> keep(char *text) const;

private:
    QJCairnsKitFreeTextFunction m_free = nullptr;
};
