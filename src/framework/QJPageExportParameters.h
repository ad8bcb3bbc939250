#pragma once

// Where a page's publish puts the page and its files, as the loader hands it
// to QJCairnsKitPageSetExportParameters. The loader owns it; the framework
// reads it during the call and keeps nothing of it. Qt Core only, built
// against the same Qt Core on both sides (see framework/QJPublishOutput.h).

#include <QString>

struct QJPageExportParameters
{
    enum class Mode { Publish, Preview };

    // The page's folder, relative to the site's root ("" for the root).
    QString location;
    QString filesFolderName;
    QString pluginCommonPath;
    QString themeCommonPath;
    // A null text keeps the framework's default name.
    QString resourcesFolderName;
    QString assetsFolderName;
    // Becomes the page's export settings ("mode": "publish" or "preview").
    Mode mode = Mode::Publish;
};
