#pragma once

#include "nodes/QJNodeText.h"

// The raw HTML element: a text element whose text is markup, so it takes no
// text styles.
class QJNodeHTML : public QJNodeText
{
public:
    explicit QJNodeHTML(Key key) : QJNodeText(key) {}

    QString description() const override;
    QString descriptionWithPrefix(const QString &prefix) const override;

    bool isStyleable() const override { return false; }
    QString placeholderKind() const override { return QStringLiteral("html"); }

    // Archived under its own class name, so that it reads back as markup and not
    // as styled text.
    QStringList classChain() const override;
};
