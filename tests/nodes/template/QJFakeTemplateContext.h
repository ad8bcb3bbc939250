#pragma once

#include "nodes/template/QJTemplateContext.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <ostream>

// A node stand-in for the template passes: values by id, the export mode, and a
// record of every value asked for. With showModifiers, a value is followed by
// "[operator operand]" when the token gave a modifier, so outputs show what was
// handed over.
class QJFakeTemplateContext : public QJTemplateContext
{
public:
    struct Call
    {
        QString key;
        QVariantMap modifiers;
        bool forPublish;
        QString path;
    };

    QMap<QString, QString> values;
    bool previewMode = false;
    bool showModifiers = false;
    QList<Call> calls;

    QString stringForCustom(const QString &key, const QVariantMap &modifiers, bool forPublish,
                            const QString &path) override
    {
        calls.append({key, modifiers, forPublish, path});
        const auto found = values.constFind(key);
        if (found == values.constEnd())
            return QString();
        if (!showModifiers || modifiers.isEmpty())
            return *found;
        return *found + u'[' + modifiers.value(QStringLiteral("operator")).toString() + u' '
               + modifiers.value(QStringLiteral("operand")).toString() + u']';
    }

    bool isPreviewMode() const override { return previewMode; }
};

// Test messages show texts, not arrays of characters.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
