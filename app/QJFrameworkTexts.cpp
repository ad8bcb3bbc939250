/*
 * Wraps the framework's QJCairnsKitFreeText so that framework texts are freed after use; resolve()
 * must succeed before take(), takeJSON() or keep(), since each calls the stored free function.
 */
#include "QJFrameworkTexts.h"

#include "QJFrameworkLoader.h"

bool QJFrameworkTexts::resolve(QJFrameworkLoader &loader)
{
    return loader.resolveInto(m_free, "QJCairnsKitFreeText");
}

QString QJFrameworkTexts::take(char *text) const
{
    if (!text)
        return QString();
    const QString copy = QString::fromUtf8(text);
    m_free(text);
    return copy;
}

std::optional<QJsonDocument> QJFrameworkTexts::takeJSON(char *text) const
{
    if (!text)
        return std::nullopt;
    // fromRawData parses the bytes in place without copying, so the text is freed only after
    // parsing; invalid JSON still gives a null document, not none.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromRawData(text, qstrlen(text)));
    m_free(text);
    return document;
}

std::shared_ptr<const char> QJFrameworkTexts::keep(char *text) const
{
    if (!text)
        return nullptr;
    return std::shared_ptr<const char>(text, [free = m_free](const char *owned) { free(const_cast<char *>(owned)); });
}
