#pragma once

#include <QString>
#include <QUrl>

#include <memory>

class QJSandwich;

// A page's image store, as the nodes reach it through their page root: each
// operation forwards to the same-named one of the page's document store.
// An empty QUrl or a null QString stands for none.
class QJCairnsImageSaving
{
public:
    virtual ~QJCairnsImageSaving() = default;

    // Stores a copy of the file; answers its stored name, or null on failure.
    virtual QString addImage(const QUrl &fileURL) = 0;
    // Stores a copy of the file under the given name.
    virtual void addImage(const QUrl &fileURL, const QString &forKey) = 0;
    // Stores a copy of the file; answers its new name as a relative URL, or none.
    virtual QUrl addCustomImage(const QUrl &fileURL) = 0;
    // The stored file for the last path component of the URL, or none.
    virtual QUrl urlForUrl(const QUrl &url) = 0;
    // The file URL of a stored name, or none.
    virtual QUrl urlForFilename(const QString &name) = 0;
    // The document store itself.
    virtual std::shared_ptr<QJSandwich> qjSandwich() = 0;
    // Appends a line to the document store's log; a store without one keeps none.
    virtual void log(const QString &) {}
    // Shows a fatal error with the document store's log.
    virtual void displayFatalLog(const QString &) {}
};
