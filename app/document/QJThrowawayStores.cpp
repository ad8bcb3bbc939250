/*
 * Lends each page published from a page file a container in one framework document made on the
 * first attach(). The destructor closes every container it handed out and then destroys that
 * document.
 */
#include "document/QJThrowawayStores.h"

QJThrowawayStores::~QJThrowawayStores()
{
    for (QJContainerHandle *container : m_containers)
        m_calls.closeContainer(container);
    if (m_document)
        m_calls.destroyDocument(m_document);
}

bool QJThrowawayStores::attach(QJPageHandle *page, QString *error)
{
    // A failed resolve leaves m_document null, so the next attach() tries again.
    if (!m_document) {
        if (!m_calls.resolve(m_loader, error))
            return false;
        m_document = m_calls.createDocument(QString());
    }
    QJContainerHandle *container = m_calls.createContainer(m_document, page, error);
    // A failed container is not recorded, so the destructor never closes it.
    if (!container)
        return false;
    m_containers << container;
    return true;
}
