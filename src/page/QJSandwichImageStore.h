#pragma once

#include "nodes/QJCairnsImageSaving.h"

#include <memory>

class QJSandwich;

// The image store object the loader gives a page root: every operation goes to
// the page's document store, which this object keeps alive.
class QJSandwichImageStore : public QJCairnsImageSaving
{
public:
    explicit QJSandwichImageStore(std::shared_ptr<QJSandwich> sandwich) : m_sandwich(std::move(sandwich)) {}

    QString addImage(const QUrl &fileURL) override;
    void addImage(const QUrl &fileURL, const QString &forKey) override;
    QUrl addCustomImage(const QUrl &fileURL) override;
    QUrl urlForUrl(const QUrl &url) override;
    QUrl urlForFilename(const QString &name) override;
    std::shared_ptr<QJSandwich> qjSandwich() override { return m_sandwich; }
    void log(const QString &text) override;
    void displayFatalLog(const QString &message) override;

private:
    std::shared_ptr<QJSandwich> m_sandwich;
};
