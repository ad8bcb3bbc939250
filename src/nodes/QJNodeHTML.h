#pragma once

#include "nodes/QJNodeText.h"

// The raw HTML element: a text element whose plain characters are markup,
// published as typed (unless `encode` escapes them). It is edited in a plain
// editor, never goes through the styled-text exporter, shows its code as text
// in the preview of a block that does not render, and writes no comments,
// indents or line breaks around its published markup.
class QJNodeHTML : public QJNodeText
{
public:
    explicit QJNodeHTML(Key key) : QJNodeText(key) {}

    // A new element holding `text` when it is given and not empty, else the
    // default code.
    static std::shared_ptr<QJNodeHTML> initWithDefault(const QString &text);

    // The default code: the framework resource "code.txt" ("" when it cannot
    // be read), plain and styled.
    static QString code();
    static QJStyledText attributedCode();

    const char *elementName() const override { return "HTML"; }

    bool isStyleable() const override { return false; }
    QString placeholderKind() const override { return QStringLiteral("html"); }

    QString innerPreview() override;
    QString innerHTML() const override;
    QString commentHTML() const override { return QStringLiteral(""); }
    QString contentHTMLWithPrefix(const QString &prefix, const std::shared_ptr<QJPagePlugin> &plugin) override;

    // Archived under its own class name, so that it reads back as markup and not
    // as styled text.
    QStringList classChain() const override;
    QVariantMap plistEncodedDictionary() const override;

protected:
    QJStyledText defaultText() const override { return attributedCode(); }
    std::shared_ptr<QJNodeTextEditView> makeEditView() override;
};
