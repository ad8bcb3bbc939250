#pragma once

#include <QByteArray>
#include <QStringList>

#include <QJsonObject>

#include <cstddef>

// What every exported entry point shares: completing the framework's loading on
// the loader's first call, and handing texts across the boundary as malloc'd
// UTF-8 copies that the loader frees with QJCairnsKitFreeText.
class QJEntryPointSupport
{
public:
    // Completes and seals the archive's class allow-list and sets the picture
    // readers' allocation limit, once.
    static void finishLoading();

    // A copy the loader owns until it hands it back to QJCairnsKitFreeText.
    static char *copyText(const QString &text);
    // One copy of the pieces joined, encoded straight from each piece.
    static char *copyText(const QStringList &pieces);
    // The pieces joined in UTF-8, encoded straight into a buffer of their size.
    static QByteArray utf8(const QStringList &pieces);
    // The same for text already in UTF-8, saving a round trip through QString.
    static char *copyBytes(const QByteArray &bytes);
    // An object as a copy of its compact JSON text.
    static char *copyJSON(const QJsonObject &object);

    // Sets *error (when given) to a copy of the text, and answers null, so that a
    // failing entry point ends in one line.
    static std::nullptr_t fail(char **error, const QString &text);
};
