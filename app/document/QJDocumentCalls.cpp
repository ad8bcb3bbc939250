/*
 * Wraps the framework's document and container entry points in Qt types. resolve fills every
 * function pointer and must succeed before any other method is used, since they call the pointers
 * without checks. Text the framework hands back through char** out-parameters goes through
 * m_texts.take, which converts it to a QString; the container data a save returns is held in a
 * unique_ptr whose deleter is the framework's own free function, so it is released on every path
 * out of saveContainer.
 */
#include "document/QJDocumentCalls.h"

#include "QJFrameworkLoader.h"

bool QJDocumentCalls::resolve(QJFrameworkLoader &loader, QString *error)
{
    // && stops at the first missing entry point, leaving the later pointers null; errorString then
    // describes that failure.
    const bool resolved = m_texts.resolve(loader) && loader.resolveInto(m_version, "QJCairnsKitVersion")
                          && loader.resolveInto(m_build, "QJCairnsKitBuild")
                          && loader.resolveInto(m_documentCreate, "QJCairnsKitDocumentCreate")
                          && loader.resolveInto(m_documentDestroy, "QJCairnsKitDocumentDestroy")
                          && loader.resolveInto(m_containerOpen, "QJCairnsKitContainerOpen")
                          && loader.resolveInto(m_containerCreate, "QJCairnsKitContainerCreate")
                          && loader.resolveInto(m_containerSetSetting, "QJCairnsKitContainerSetSetting")
                          && loader.resolveInto(m_containerSave, "QJCairnsKitContainerSave")
                          && loader.resolveInto(m_containerDataFree, "QJCairnsKitContainerDataFree")
                          && loader.resolveInto(m_containerRepoint, "QJCairnsKitContainerRepoint")
                          && loader.resolveInto(m_containerReport, "QJCairnsKitContainerReport")
                          && loader.resolveInto(m_containerClose, "QJCairnsKitContainerClose");
    if (!resolved)
        *error = loader.errorString();
    return resolved;
}

QJDocumentHandle *QJDocumentCalls::createDocument(const QString &uuid) const
{
    // The temporary UTF-8 array lives until the end of the full expression, so its pointer stays
    // valid for the whole call.
    return m_documentCreate(uuid.toUtf8().constData());
}

void QJDocumentCalls::destroyDocument(QJDocumentHandle *document) const
{
    m_documentDestroy(document);
}

QJContainerHandle *QJDocumentCalls::openContainer(QJDocumentHandle *document, QJPageHandle *page,
                                                  const QJContainerDescription &description, QString *error) const
{
    char *problem = nullptr;
    // The QJOwnedContainerData from toData is a temporary that lives only until this statement
    // ends, so no pointer into it stays valid after the call.
    QJContainerHandle *container = m_containerOpen(document, page, description.toData().get(), &problem);
    *error = m_texts.take(problem);
    return container;
}

QJContainerHandle *QJDocumentCalls::createContainer(QJDocumentHandle *document, QJPageHandle *page,
                                                    QString *error) const
{
    char *problem = nullptr;
    QJContainerHandle *container = m_containerCreate(document, page, &problem);
    *error = m_texts.take(problem);
    return container;
}

void QJDocumentCalls::setSetting(QJContainerHandle *container, const QString &key, const QString &value) const
{
    m_containerSetSetting(container, key.toUtf8().constData(), value.toUtf8().constData());
}

bool QJDocumentCalls::saveContainer(QJContainerHandle *container, QJPageHandle *page, const QString &type,
                                    QJContainerDescription *description, QString *failureName, QString *error) const
{
    char *name = nullptr;
    char *problem = nullptr;
    // The deleter runs only on non-null data, and on every return below, including after fromData
    // fails.
    const std::unique_ptr<QJContainerData, QJCairnsKitContainerDataFreeFunction> saved(
        m_containerSave(container, page, type.toUtf8().constData(), &name, &problem), m_containerDataFree);
    *failureName = m_texts.take(name);
    *error = m_texts.take(problem);
    if (!saved)
        return false;
    *description = QJContainerDescription();
    // A save the framework reported as done can still fail here when its answer breaks fromData's
    // rules; *error then holds that reason.
    return QJContainerDescription::fromData(*saved, description, error);
}

bool QJDocumentCalls::repointContainer(QJContainerHandle *container, const QJContainerDescription &description,
                                       QString *error) const
{
    char *problem = nullptr;
    const int answer = m_containerRepoint(container, description.toData().get(), &problem);
    *error = m_texts.take(problem);
    // Only an answer of 0 counts as success.
    return answer == 0;
}

QJsonObject QJDocumentCalls::report(QJContainerHandle *container, QJPageHandle *page, bool withTree,
                                    bool withLog) const
{
    // A missing or unparsable answer gives an empty object, as does a JSON array, since object()
    // of a non-object document is empty.
    return m_texts.takeJSON(m_containerReport(container, page, withTree ? 1 : 0, withLog ? 1 : 0))
        .value_or(QJsonDocument())
        .object();
}

void QJDocumentCalls::closeContainer(QJContainerHandle *container) const
{
    m_containerClose(container);
}

QString QJDocumentCalls::version() const
{
    return QString::fromUtf8(m_version());
}

QString QJDocumentCalls::build() const
{
    return QString::fromUtf8(m_build());
}
