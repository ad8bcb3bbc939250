#pragma once

#include "document/QJDocumentCalls.h"
#include "publish/QJPageStores.h"

#include <QList>

class QJFrameworkLoader;

// Document stores for pages published straight from their page files: one
// unsaved document holds them for the run, and each store's folders are
// removed when the object ends. End it after the run's last page is written.
class QJThrowawayStores : public QJPageStores
{
public:
    explicit QJThrowawayStores(QJFrameworkLoader &loader) : m_loader(loader) {}
    ~QJThrowawayStores() override;
    QJThrowawayStores(const QJThrowawayStores &) = delete;
    QJThrowawayStores &operator=(const QJThrowawayStores &) = delete;

    bool attach(QJPageHandle *page, QString *error) override;

private:
    QJFrameworkLoader &m_loader;
    QJDocumentCalls m_calls;
    QJDocumentHandle *m_document = nullptr;
    QList<QJContainerHandle *> m_containers;
};
