#pragma once

#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QJNode;

// Writes a block of the page as a user block bundle ("*.cairn" of type
// "userCairn") into the user library folder: the definition, the keyed
// archive of a prepared copy and copies of its image files. A save either
// leaves a complete bundle or, after a failure, nothing of its own. Main
// thread.
class QJUserCairnWriter
{
public:
    // What the save sheet collected. A field never edited is none, which
    // differs from an empty one: only none gets its default.
    struct Fields
    {
        std::optional<QString> title;
        std::optional<QString> subtitle;
        std::optional<QString> description;
        std::optional<QString> group;
        bool shouldClearImages = false;
        bool shouldLock = false;
    };

    static constexpr const char *defaultGroup = "User Cairns";

    // The bundle path for the title and count ("Title", "Title 1", ...) in the
    // user library folder; none without a directory or a title. The title is
    // escaped into one file-name component, and one that escapes to nothing
    // gives none: a title is never a path.
    static QString savePathWithDirectory(const QString &directory, const QString &title, int count);
    // The first path for the title at which nothing exists yet, as a file URL;
    // none for an empty title.
    static QUrl saveURLWithTitle(const QString &title);
    // Locks the given block (never its children) and, with the flags, clears
    // its text or image elements; a cleared element is not descended.
    static void prepareNode(const std::shared_ptr<QJNode> &node, bool lock, bool clearText, bool clearImages);

    // Saves a copy of the block at the URL (from saveURLWithTitle). Answers
    // whether the bundle was written; every failure is logged.
    static bool save(const std::shared_ptr<const QJNode> &block, const Fields &fields, const QUrl &url);
};
