#include "publish/QJPageCalls.h"

#include "QJFrameworkLoader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <optional>

namespace {

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

// The framework's JSON answer parsed from its UTF-8 bytes as they come (a page's
// publish answer runs to megabytes) and released; none when there was none.
std::optional<QJsonDocument> takeJSON(char *text, QJCairnsKitFreeTextFunction freeText)
{
    if (!text)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromRawData(text, qstrlen(text)));
    freeText(text);
    return document;
}

} // namespace

bool QJPageCalls::resolve(QJFrameworkLoader &loader, QString *error)
{
    const auto resolveOne = [&loader](auto &function, const char *symbol) {
        function = loader.entryPoint<std::remove_reference_t<decltype(function)>>(symbol);
        return function != nullptr;
    };
    const bool resolved = resolveOne(m_freeText, "QJCairnsKitFreeText")
                          && resolveOne(m_loadLibraryFolder, "QJCairnsKitLoadLibraryFolder")
                          && resolveOne(m_clearLibrary, "QJCairnsKitClearLibrary")
                          && resolveOne(m_propertyListToJSON, "QJCairnsKitPropertyListToJSON")
                          && resolveOne(m_pageCreate, "QJCairnsKitPageCreate")
                          && resolveOne(m_pageDestroy, "QJCairnsKitPageDestroy")
                          && resolveOne(m_setExportParameters, "QJCairnsKitPageSetExportParameters")
                          && resolveOne(m_buildRoot, "QJCairnsKitPageBuildRoot")
                          && resolveOne(m_publish, "QJCairnsKitPagePublish")
                          && resolveOne(m_exportAsset, "QJCairnsKitExportAsset")
                          && resolveOne(m_setHTMLOutputSettings, "QJCairnsKitSetHTMLOutputSettings");
    if (!resolved && error)
        *error = loader.errorString();
    return resolved;
}

QString QJPageCalls::take(char *text) const
{
    if (!text)
        return QString();
    const QString copy = QString::fromUtf8(text);
    m_freeText(text);
    return copy;
}

int QJPageCalls::loadLibraryFolder(const QString &folder) const
{
    return m_loadLibraryFolder(QFile::encodeName(folder).constData());
}

void QJPageCalls::clearLibrary() const
{
    m_clearLibrary();
}

QJsonValue QJPageCalls::propertyList(const QByteArray &bytes, QString *error) const
{
    char *problem = nullptr;
    const auto document = takeJSON(m_propertyListToJSON(bytes.constData(), size_t(bytes.size()), &problem), m_freeText);
    const QString reason = take(problem);
    if (!document) {
        if (error)
            *error = reason;
        return QJsonValue(QJsonValue::Undefined);
    }
    return document->isObject() ? QJsonValue(document->object()) : QJsonValue(document->array());
}

QJPageHandle *QJPageCalls::createPage(const QString &pageID, const QString &title, const QString &location,
                                      const QString &fileName) const
{
    return m_pageCreate(utf8(pageID).constData(), utf8(title).constData(), utf8(location).constData(),
                        utf8(fileName).constData());
}

void QJPageCalls::destroyPage(QJPageHandle *page) const
{
    m_pageDestroy(page);
}

bool QJPageCalls::setExportParameters(QJPageHandle *page, const QJsonObject &parameters, QString *error) const
{
    char *problem = nullptr;
    const int result = m_setExportParameters(page, QJsonDocument(parameters).toJson(QJsonDocument::Compact).constData(),
                                             &problem);
    const QString reason = take(problem);
    if (result != 0 && error)
        *error = reason;
    return result == 0;
}

int QJPageCalls::buildRoot(QJPageHandle *page, const QByteArray &plist, QStringList *problems, QString *error) const
{
    char *lines = nullptr;
    char *problem = nullptr;
    const int result = m_buildRoot(page, plist.constData(), size_t(plist.size()), &lines, &problem);
    const QString logged = take(lines);
    const QString reason = take(problem);
    if (result < 0 && error)
        *error = reason;
    if (result > 0 && problems)
        *problems = logged.split(QLatin1Char('\n'));
    return result;
}

QJsonObject QJPageCalls::publish(QJPageHandle *page, std::shared_ptr<const char> *content, QString *error) const
{
    char *problem = nullptr;
    char *text = nullptr;
    const auto document = takeJSON(m_publish(page, &text, &problem), m_freeText);
    const QJCairnsKitFreeTextFunction freeText = m_freeText;
    const std::shared_ptr<const char> taken(text, [freeText](const char *owned) {
        if (owned)
            freeText(const_cast<char *>(owned));
    });
    if (content)
        *content = taken;
    const QString reason = take(problem);
    if (!document) {
        if (error)
            *error = reason;
        return QJsonObject();
    }
    return document->object();
}

bool QJPageCalls::exportAsset(const QString &source, const QString &destination) const
{
    return m_exportAsset(QFile::encodeName(source).constData(), QFile::encodeName(destination).constData()) == 1;
}

void QJPageCalls::setHTMLOutputSettings(int comments, int indents, int linebreaks) const
{
    m_setHTMLOutputSettings(comments, indents, linebreaks);
}
