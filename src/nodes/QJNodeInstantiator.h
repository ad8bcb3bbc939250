#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

class QJNode;
struct QJPlaceholder;

// Template instantiation: repeats, placeholders bound to child elements, and the
// initial property values. The node's operations of the same names call these.
class QJNodeInstantiator
{
public:
    static void populateTemplate(QJNode &node);
    static void repopulateTemplate(QJNode &node);
    static void replaceRepeats(QJNode &node, QString &text);
    static QString replaceNextTemplateFrom(QJNode &node, const QStringList &kinds, QString &text, int withIndex,
                                           QString *defaultText, const std::shared_ptr<QJNode> &bound);
    static std::optional<QVariantMap> argArrayForTemplateString(const QString &text);
    static void clearCustom(QJNode &node, const QString &senderTitle);
    static int occurancesOf(const QString &part, const QString &in);

private:
    // Binds every placeholder left, numbered from firstIndex, each to a new child.
    static void replaceAllTemplatesFrom(QJNode &node, QString &text, int firstIndex);
    // A new child (or bound) for the placeholder, given its named arguments.
    static void bindPlaceholder(QJNode &node, const QJPlaceholder &found, const std::shared_ptr<QJNode> &bound);
};
