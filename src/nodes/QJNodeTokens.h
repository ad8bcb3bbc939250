#pragma once

#include <QString>

#include <memory>

class QJNode;
class QJSlice;
class QJTemplateContext;

// The three token passes over a node's templates: the template language (value
// rounds, then conditionals, through the context) around the fixed path and
// identity tokens ("%assetPath%", "%id%", ...).
//
//  - publish:   the block's HTML for the published page;
//  - edit:      HTML and CSS for the editing preview;
//  - page file: texts published as or into the page's CSS, JavaScript and PHP
//               files, where relative folders get the caller's prefix ("../"
//               from the files folder, "" for HTML and JavaScript).
//
// A fixed token is replaced, in any letter case, only when its exact spelling
// occurs; "%ID%" alone stays. A child's markup is put in after a pass and never
// goes through its parent's pass.
class QJNodeTokens
{
public:
    QJNodeTokens(const QJNode &node, QJTemplateContext &context) : m_node(node), m_context(context) {}

    // The page-file pass over a copy of the text; "" for a null text.
    QString templateString(const QString &text, const QString &path) const;
    // The edit pass, in place, with the block type handed in (may be null).
    void templatePreviewString(QString &text, const std::shared_ptr<QJSlice> &slice) const;
    // The publish pass over a copy of the node's templateHTML ("" when it has
    // none): line breaks indented with the prefix first when addIndents. A node
    // of the "text" block type gets its template back untouched.
    QString publishString(const QString &prefix, bool addIndents) const;

private:
    enum class Pass { Publish, Edit, PageFile };
    void replaceFixedTokens(QString &text, Pass pass, const QString &prefix, const QJSlice *slice) const;

    const QJNode &m_node;
    QJTemplateContext &m_context;
};
