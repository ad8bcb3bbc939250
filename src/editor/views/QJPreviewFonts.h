#pragma once

#include <QString>
#include <QStringList>

class QWebEngineSettings;

// The families the preview draws CSS's generic families in: those a web
// browser gives them by default (a page that says "sans-serif" is read in
// Arial or the face the system puts in its place), not the desktop's. Text
// then wraps in the preview as on the published page, and the in-place
// editor draws it in the same faces.
class QJPreviewFonts
{
public:
    static void apply(QWebEngineSettings &settings);
    // The families as the preview draws them: each generic one replaced by
    // its face, the others kept.
    static QStringList resolved(const QStringList &families);
};
