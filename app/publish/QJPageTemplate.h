#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QMap>
#include <QString>

// The host program's HTML5 page template (the resource
// ":/publish/page-template.html"): literal text with named slots written
// "{{name}}". Filling it is one pass over the template, so a value that
// holds "{{...}}" is written as it stands, never filled again.
class QJPageTemplate
{
public:
    // The built-in template.
    static const QJPageTemplate &standard();

    explicit QJPageTemplate(const QString &text);

    // Writes the template to out as UTF-8, each slot replaced by its value's
    // bytes as given ("" for a slot without one): a page's content runs to
    // megabytes and is written straight from the bytes the framework made.
    void write(QIODevice &out, const QMap<QString, QByteArray> &values) const;
    QStringList slotNames() const;

private:
    struct Piece
    {
        QString text;
        bool isSlot = false;
    };
    QList<Piece> m_pieces;
};
