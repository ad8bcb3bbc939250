#pragma once

#include <QColor>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

class QJTemplateValueSource;
class RWLink;

// Turns a node's stored value for a property into the text that replaces its
// smart-info token. The value's kind decides: text (escaped on request),
// numbers and truth values, colours with channel arithmetic, host links, image
// files and derived images, computed numbers ("math") and fetched content
// ("rest"). A null answer becomes "" in the template.
class QJTemplateValueFormatter
{
public:
    explicit QJTemplateValueFormatter(QJTemplateValueSource &source);

    // The dispatch; modifiers holds "operator" and "operand" when the token gave
    // them (empty, never absent, from a token).
    QString stringForCustom(const QString &key, const QVariantMap &modifiers, bool forPublish, const QString &path);

    QString stringForCustomWithUnencodedString(const QString &key, const QString &text,
                                               const QVariantMap &modifiers) const;
    QString stringForCustomWithNumber(const QString &key, const QVariant &number) const;
    QString stringForCustomWithBOOL(const QString &key, bool flag) const;
    QString stringForCustomWithFloat(const QString &key, float value) const;
    // modifiers null: the colour as it is, with its own opacity.
    QString stringForCustomWithColor(const QString &key, const QColor &color, const QVariantMap *modifiers) const;
    QString stringForCustomWithLink(const QString &key, const QVariant &link, const QVariantMap &modifiers) const;
    QString stringForCustomWithURL(const QString &key, const QUrl &url, bool forPublish, const QString &path);
    QString stringForCustomWithDictionary(const QString &key, const QVariantMap &definition,
                                          const QVariantMap &modifiers, bool forPublish, const QString &path);
    QString stringForCustomWithCloudURL(const QString &key, const QVariantMap &modifiers, const QString &address);

    // A "math" definition's number: the integer 0 for none, else a float.
    QVariant valueForMath(const QVariantMap &definition) const;
    float floatForMath(const QVariantMap &definition) const;

    // A float as the templates print an integer: rounded half away from zero,
    // held within the 32-bit signed range, NaN as 0.
    static QString integerText(float value);
    // "%0.2f" of the C library in the C locale: exact ties to even, the sign of
    // negative zero kept.
    static QString twoDecimalText(float value);

private:
    float argumentValue(const QVariant &argument, int depth, bool *tooDeep) const;
    float mathValue(const QVariantMap &definition, int depth, bool *tooDeep) const;

    QJTemplateValueSource &m_source;
};
