#pragma once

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

    // The template with each slot replaced by its value ("" for a slot
    // without one).
    QString fill(const QMap<QString, QString> &values) const;
    QStringList slotNames() const;

private:
    struct Piece
    {
        QString text;
        bool isSlot = false;
    };
    QList<Piece> m_pieces;
};
