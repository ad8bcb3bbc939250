/*
 * Splits the template text once into literal pieces and slot names, so that filling a page only
 * walks that list, writing literal text as UTF-8 and each slot's bytes as taken from the given
 * map.
 */
#include "publish/QJPageTemplate.h"

#include <QFile>

const QJPageTemplate &QJPageTemplate::standard()
{
    // The resource is read once, on first use; if it cannot be opened the text is empty, which
    // makes no pieces, so write then writes nothing.
    static const QJPageTemplate page([] {
        QFile file(QStringLiteral(":/publish/page-template.html"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }());
    return page;
}

QJPageTemplate::QJPageTemplate(const QString &text)
{
    qsizetype position = 0;
    while (position < text.size()) {
        const qsizetype open = text.indexOf(QLatin1String("{{"), position);
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1String("}}"), open + 2);
        // Text after an unmatched "{{", or text with none left, becomes one literal piece: "a{{b"
        // gives the single literal "a{{b", not a slot.
        if (close < 0) {
            m_pieces.append({text.mid(position), false});
            break;
        }
        if (open > position)
            m_pieces.append({text.mid(position, open - position), false});
        m_pieces.append({text.mid(open + 2, close - open - 2), true});
        position = close + 2;
    }
}

void QJPageTemplate::write(QIODevice &out, const QMap<QString, QByteArray> &values) const
{
    for (const Piece &piece : m_pieces)
        out.write(piece.isSlot ? values.value(piece.text) : piece.text.toUtf8());
}

QStringList QJPageTemplate::slotNames() const
{
    QStringList names;
    for (const Piece &piece : m_pieces) {
        if (piece.isSlot)
            names << piece.text;
    }
    return names;
}
