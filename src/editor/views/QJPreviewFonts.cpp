/*
 * Maps CSS's generic family names to face names through one shared table, both to set the web
 * engine's default families and to rewrite a family list for the in-place editor.
 */
#include "editor/views/QJPreviewFonts.h"

#include <QHash>
#include <QWebEngineSettings>

namespace {

// A browser's own defaults; fontconfig answers them with the metric-compatible
// faces where the named ones are not installed.
const QHash<QString, QString> &genericFaces()
{
    static const QHash<QString, QString> faces{{QStringLiteral("serif"), QStringLiteral("Times New Roman")},
                                               {QStringLiteral("sans-serif"), QStringLiteral("Arial")},
                                               {QStringLiteral("monospace"), QStringLiteral("Monospace")}};
    return faces;
}

} // namespace

void QJPreviewFonts::apply(QWebEngineSettings &settings)
{
    // The standard font, used where a page names no family, gets the serif face too.
    const QString &serif = genericFaces().value(QStringLiteral("serif"));
    settings.setFontFamily(QWebEngineSettings::StandardFont, serif);
    settings.setFontFamily(QWebEngineSettings::SerifFont, serif);
    settings.setFontFamily(QWebEngineSettings::SansSerifFont, genericFaces().value(QStringLiteral("sans-serif")));
    settings.setFontFamily(QWebEngineSettings::FixedFont, genericFaces().value(QStringLiteral("monospace")));
}

QStringList QJPreviewFonts::resolved(const QStringList &families)
{
    QStringList faces;
    for (const QString &family : families)
        faces.append(genericFaces().value(family.toLower(), family));
    return faces;
}
