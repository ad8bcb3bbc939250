#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

class QJNode;

// The pictures a page file of a site folder names: an image element's picture
// ("default###imageURL"), a background picture and the block's image
// properties, each by a path relative to the site folder. Items of a block
// type's own template name their files inside its bundle instead
// (QJBundleFileGuard).
class QJPageFilePictures
{
public:
    // While a scope lives, the page file being built on this thread takes its
    // pictures from the site folder. Scopes nest; the innermost counts.
    class Scope
    {
    public:
        explicit Scope(const QString &siteFolder);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        std::optional<QString> m_outer;
    };
    // The site folder of the page file being built; none outside a scope.
    static std::optional<QString> siteFolder();

    // Replaces each picture path of the item's dictionary by the file's
    // address, and places the image element's picture on it; a path the site
    // folder refuses is reported as a problem of the page and left out.
    static void place(QJNode &node, QVariantMap &dictionary, const QString &siteFolder);
};
