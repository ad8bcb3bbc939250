#include "document/QJXmlPropertyList.h"

#include <QDateTime>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

class Reader
{
public:
    explicit Reader(const QByteArray &bytes) : m_xml(bytes) {}

    QVariant readDocument(QString *error)
    {
        QVariant value;
        if (nextElement() && m_xml.name() == QLatin1String("plist") && nextElement()) {
            value = readValue(0);
            // Only the end of the plist element may follow the one value.
            if (value.isValid() && nextElement())
                fail(QStringLiteral("more than one value in the property list"));
        } else {
            fail(QStringLiteral("no property list"));
        }
        if (m_xml.hasError() && m_error.isEmpty())
            m_error = m_xml.errorString();
        if (!m_error.isEmpty()) {
            *error = m_error;
            return QVariant();
        }
        return value;
    }

private:
    // Moves to the next start element; false at an end element or the end.
    bool nextElement()
    {
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::StartElement:
                return true;
            case QXmlStreamReader::EndElement:
                return false;
            case QXmlStreamReader::Characters:
                if (!m_xml.isWhitespace()) {
                    fail(QStringLiteral("stray text in the property list"));
                    return false;
                }
                break;
            default:
                break;
            }
        }
        return false;
    }

    QVariant fail(const QString &error)
    {
        if (m_error.isEmpty())
            m_error = error;
        m_xml.raiseError(error);
        return QVariant();
    }

    // At a start element: the value it holds, up to its end element.
    QVariant readValue(int depth)
    {
        if (depth > QJXmlPropertyList::maximumDepth)
            return fail(QStringLiteral("the property list nests too deep"));
        const QString name = m_xml.name().toString();
        if (name == QLatin1String("dict")) {
            QVariantMap map;
            while (nextElement()) {
                if (m_xml.name() != QLatin1String("key"))
                    return fail(QStringLiteral("a dictionary value without its key"));
                const QString key = m_xml.readElementText();
                if (!nextElement())
                    return fail(QStringLiteral("a dictionary key without its value"));
                const QVariant value = readValue(depth + 1);
                if (!value.isValid())
                    return QVariant();
                map.insert(key, value);
            }
            return m_error.isEmpty() ? QVariant(map) : QVariant();
        }
        if (name == QLatin1String("array")) {
            QVariantList list;
            while (nextElement()) {
                const QVariant value = readValue(depth + 1);
                if (!value.isValid())
                    return QVariant();
                list << value;
            }
            return m_error.isEmpty() ? QVariant(list) : QVariant();
        }
        if (name == QLatin1String("true") || name == QLatin1String("false")) {
            m_xml.readElementText();
            return QVariant(name == QLatin1String("true"));
        }
        const QString text = m_xml.readElementText();
        if (m_xml.hasError())
            return fail(m_xml.errorString());
        if (name == QLatin1String("string"))
            return QVariant(text);
        bool ok = false;
        if (name == QLatin1String("integer")) {
            const qint64 number = text.trimmed().toLongLong(&ok);
            return ok ? QVariant(number) : fail(QStringLiteral("a malformed integer"));
        }
        if (name == QLatin1String("real")) {
            const double number = text.trimmed().toDouble(&ok);
            return ok ? QVariant(number) : fail(QStringLiteral("a malformed real"));
        }
        if (name == QLatin1String("data")) {
            auto decoded = QByteArray::fromBase64Encoding(text.toLatin1().simplified().replace(' ', ""),
                                                          QByteArray::AbortOnBase64DecodingErrors);
            return decoded ? QVariant(*decoded) : fail(QStringLiteral("malformed data"));
        }
        if (name == QLatin1String("date")) {
            const QDateTime date = QDateTime::fromString(text.trimmed(), Qt::ISODate);
            return date.isValid() ? QVariant(date.toUTC()) : fail(QStringLiteral("a malformed date"));
        }
        return fail(QStringLiteral("an unknown element <%1>").arg(name));
    }

    QXmlStreamReader m_xml;
    QString m_error;
};

bool writeValue(QXmlStreamWriter &xml, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        xml.writeStartElement(QStringLiteral("dict"));
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            xml.writeTextElement(QStringLiteral("key"), it.key());
            if (!writeValue(xml, it.value()))
                return false;
        }
        xml.writeEndElement();
        return true;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        xml.writeStartElement(QStringLiteral("array"));
        for (const QVariant &item : value.toList()) {
            if (!writeValue(xml, item))
                return false;
        }
        xml.writeEndElement();
        return true;
    }
    case QMetaType::QString:
        xml.writeTextElement(QStringLiteral("string"), value.toString());
        return true;
    case QMetaType::Bool:
        xml.writeEmptyElement(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        xml.writeTextElement(QStringLiteral("integer"), QString::number(value.toLongLong()));
        return true;
    case QMetaType::Double:
        xml.writeTextElement(QStringLiteral("real"), QString::number(value.toDouble(), 'g', 17));
        return true;
    case QMetaType::QByteArray:
        xml.writeTextElement(QStringLiteral("data"), QString::fromLatin1(value.toByteArray().toBase64()));
        return true;
    case QMetaType::QDateTime:
        xml.writeTextElement(QStringLiteral("date"), value.toDateTime().toUTC().toString(Qt::ISODate));
        return true;
    default:
        return false;
    }
}

} // namespace

QVariant QJXmlPropertyList::read(const QByteArray &bytes, QString *error)
{
    if (bytes.size() > maximumSize) {
        *error = QStringLiteral("the property list is larger than %1 bytes").arg(maximumSize);
        return QVariant();
    }
    return Reader(bytes).readDocument(error);
}

QByteArray QJXmlPropertyList::write(const QVariant &value)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
    xml.writeStartElement(QStringLiteral("plist"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    if (!writeValue(xml, value))
        return QByteArray();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}
