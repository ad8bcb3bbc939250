#pragma once

#include "QJFrameworkTexts.h"
#include "document/QJContainerDescription.h"
#include "framework/QJDocumentEntryPoints.h"
#include "framework/QJEntryPoints.h"

#include <QJsonObject>
#include <QString>

class QJFrameworkLoader;

// The framework's document entry points, resolved once from the loaded
// framework and wrapped in Qt types; every text the framework hands over is
// freed here.
class QJDocumentCalls
{
public:
    // False with *error set when an entry point is missing.
    bool resolve(QJFrameworkLoader &loader, QString *error);

    QJDocumentHandle *createDocument(const QString &uuid) const;
    void destroyDocument(QJDocumentHandle *document) const;
    QJContainerHandle *openContainer(QJDocumentHandle *document, QJPageHandle *page,
                                     const QJContainerDescription &description, QString *error) const;
    QJContainerHandle *createContainer(QJDocumentHandle *document, QJPageHandle *page, QString *error) const;
    void setSetting(QJContainerHandle *container, const QString &key, const QString &value) const;
    // The saved container into *description; false with the failure's name
    // (empty when the framework's answer was unusable) and reason set when
    // the save failed.
    bool saveContainer(QJContainerHandle *container, QJPageHandle *page, const QString &type,
                       QJContainerDescription *description, QString *failureName, QString *error) const;
    bool repointContainer(QJContainerHandle *container, const QJContainerDescription &description,
                          QString *error) const;
    QJsonObject report(QJContainerHandle *container, QJPageHandle *page, bool withTree, bool withLog) const;
    void closeContainer(QJContainerHandle *container) const;

    QString version() const;
    QString build() const;

private:
    QJFrameworkTexts m_texts;
    QJCairnsKitStringFunction m_version = nullptr;
    QJCairnsKitStringFunction m_build = nullptr;
    QJCairnsKitDocumentCreateFunction m_documentCreate = nullptr;
    QJCairnsKitDocumentDestroyFunction m_documentDestroy = nullptr;
    QJCairnsKitContainerOpenFunction m_containerOpen = nullptr;
    QJCairnsKitContainerCreateFunction m_containerCreate = nullptr;
    QJCairnsKitContainerSetSettingFunction m_containerSetSetting = nullptr;
    QJCairnsKitContainerSaveFunction m_containerSave = nullptr;
    QJCairnsKitContainerDataFreeFunction m_containerDataFree = nullptr;
    QJCairnsKitContainerRepointFunction m_containerRepoint = nullptr;
    QJCairnsKitContainerReportFunction m_containerReport = nullptr;
    QJCairnsKitContainerCloseFunction m_containerClose = nullptr;
};
