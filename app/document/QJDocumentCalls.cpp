#include "document/QJDocumentCalls.h"

#include "QJFrameworkLoader.h"

#include <QJsonDocument>

namespace {

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

bool QJDocumentCalls::resolve(QJFrameworkLoader &loader, QString *error)
{
    m_freeText = loader.entryPoint<QJCairnsKitFreeTextFunction>("QJCairnsKitFreeText");
    m_version = loader.entryPoint<QJCairnsKitStringFunction>("QJCairnsKitVersion");
    m_build = loader.entryPoint<QJCairnsKitStringFunction>("QJCairnsKitBuild");
    m_documentCreate = loader.entryPoint<QJCairnsKitDocumentCreateFunction>("QJCairnsKitDocumentCreate");
    m_documentDestroy = loader.entryPoint<QJCairnsKitDocumentDestroyFunction>("QJCairnsKitDocumentDestroy");
    m_containerOpen = loader.entryPoint<QJCairnsKitContainerOpenFunction>("QJCairnsKitContainerOpen");
    m_containerCreate = loader.entryPoint<QJCairnsKitContainerCreateFunction>("QJCairnsKitContainerCreate");
    m_containerSetSetting = loader.entryPoint<QJCairnsKitContainerSetSettingFunction>("QJCairnsKitContainerSetSetting");
    m_containerSave = loader.entryPoint<QJCairnsKitContainerSaveFunction>("QJCairnsKitContainerSave");
    m_containerRepoint = loader.entryPoint<QJCairnsKitContainerRepointFunction>("QJCairnsKitContainerRepoint");
    m_containerReport = loader.entryPoint<QJCairnsKitContainerReportFunction>("QJCairnsKitContainerReport");
    m_containerClose = loader.entryPoint<QJCairnsKitContainerCloseFunction>("QJCairnsKitContainerClose");
    const bool resolved = m_freeText && m_version && m_build && m_documentCreate && m_documentDestroy
        && m_containerOpen && m_containerCreate && m_containerSetSetting && m_containerSave && m_containerRepoint
        && m_containerReport && m_containerClose;
    if (!resolved)
        *error = loader.errorString();
    return resolved;
}

QString QJDocumentCalls::take(char *text) const
{
    const QString taken = text ? QString::fromUtf8(text) : QString();
    m_freeText(text);
    return taken;
}

QJDocumentHandle *QJDocumentCalls::createDocument(const QString &uuid) const
{
    return m_documentCreate(uuid.toUtf8().constData());
}

void QJDocumentCalls::destroyDocument(QJDocumentHandle *document) const
{
    m_documentDestroy(document);
}

QJContainerHandle *QJDocumentCalls::openContainer(QJDocumentHandle *document, QJPageHandle *page,
                                                  const QJsonObject &description, QString *error) const
{
    char *problem = nullptr;
    QJContainerHandle *container = m_containerOpen(document, page, compact(description).constData(), &problem);
    *error = take(problem);
    return container;
}

QJContainerHandle *QJDocumentCalls::createContainer(QJDocumentHandle *document, QJPageHandle *page,
                                                    QString *error) const
{
    char *problem = nullptr;
    QJContainerHandle *container = m_containerCreate(document, page, &problem);
    *error = take(problem);
    return container;
}

void QJDocumentCalls::setSetting(QJContainerHandle *container, const QString &key, const QString &value) const
{
    m_containerSetSetting(container, key.toUtf8().constData(), value.toUtf8().constData());
}

QJsonObject QJDocumentCalls::saveContainer(QJContainerHandle *container, QJPageHandle *page, const QString &type,
                                           QString *failureName, QString *error) const
{
    char *name = nullptr;
    char *problem = nullptr;
    const QString description = take(m_containerSave(container, page, type.toUtf8().constData(), &name, &problem));
    *failureName = take(name);
    *error = take(problem);
    return QJsonDocument::fromJson(description.toUtf8()).object();
}

bool QJDocumentCalls::repointContainer(QJContainerHandle *container, const QJsonObject &description,
                                       QString *error) const
{
    char *problem = nullptr;
    const int answer = m_containerRepoint(container, compact(description).constData(), &problem);
    *error = take(problem);
    return answer == 0;
}

QJsonObject QJDocumentCalls::report(QJContainerHandle *container, QJPageHandle *page, bool withTree,
                                    bool withLog) const
{
    const QString text = take(m_containerReport(container, page, withTree ? 1 : 0, withLog ? 1 : 0));
    return QJsonDocument::fromJson(text.toUtf8()).object();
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
