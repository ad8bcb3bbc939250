#include "publish/QJPageTemplate.h"

#include <QBuffer>
#include <QFile>

const QJPageTemplate &QJPageTemplate::standard()
{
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

QString QJPageTemplate::fill(const QMap<QString, QString> &values) const
{
    QMap<QString, QByteArray> encoded;
    QMap<QString, QByteArrayView> views;
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        views.insert(value.key(), *encoded.insert(value.key(), value->toUtf8()));
    QBuffer page;
    page.open(QIODevice::WriteOnly);
    write(page, views);
    return QString::fromUtf8(page.data());
}

void QJPageTemplate::write(QIODevice &out, const QMap<QString, QByteArrayView> &values) const
{
    for (const Piece &piece : m_pieces) {
        if (!piece.isSlot)
            out.write(piece.text.toUtf8());
        else if (const QByteArrayView value = values.value(piece.text); !value.isEmpty())
            out.write(value.data(), value.size());
    }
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
