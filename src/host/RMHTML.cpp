#include "RMHTML.h"

#include "RMString.h"
#include "RWLink.h"

#include "foundation/QJLog.h"
#include "foundation/QJOpaqueArchivedObject.h"
#include "foundation/QJStyledText.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QUrl>

#include <optional>

std::shared_ptr<RMHTML> RMHTML::HTMLExporterWithParameterDictionary(const QVariantMap &parameters)
{
    auto exporter = std::make_shared<RMHTML>();
    exporter->m_parameters = parameters;
    return exporter;
}

void RMHTML::processLink(const RWLink &link, const RWPage *page, int depthCorrection, QString &html,
                         const QString &filesFolderName) const
{
    // Addresses are written as the link holds them: the host resolves links within
    // the site before they reach the page.
    Q_UNUSED(page);
    Q_UNUSED(depthCorrection);
    Q_UNUSED(filesFolderName);
    const QString href = link.href().isNull() ? QStringLiteral("") : link.href();
    html += QStringLiteral("<a href=\"") + RMString::stringEscapedForHTMLAttribute(href) + u'"';
    if (!link.title().isEmpty())
        html += QStringLiteral(" title=\"") + RMString::stringEscapedForHTMLAttribute(link.title()) + u'"';
    html += u'>';
}

namespace {

bool isPlainFontName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() || c == u' ' || c == u'-' || c == u'_'))
            return false;
    }
    return true;
}

// A value kept under a key of an archived object read without a class of its own (a font).
QVariant archivedValue(const QVariant &object, const QString &key)
{
    const auto opaque = QJArchivedObject::fromVariant<QJOpaqueArchivedObject>(object);
    if (!opaque)
        return {};
    QVariant value = opaque->value(key);
    if (value.canConvert<QJArchiveReference>())
        value = value.value<QJArchiveReference>().target;
    return value;
}

struct FontFace
{
    QString name;
    double size = 0;
};

FontFace fontFace(const QVariant &font)
{
    if (font.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = font.toMap();
        return {map.value(QStringLiteral("NSName")).toString(), map.value(QStringLiteral("NSSize")).toDouble()};
    }
    return {archivedValue(font, QStringLiteral("NSName")).toString(),
            archivedValue(font, QStringLiteral("NSSize")).toDouble()};
}

QString cssNumber(double value) { return QString::number(value, 'g', 6); }

QString spanStyle(const QVariantMap &attributes, const FontFace &face)
{
    QStringList rules;
    if (isPlainFontName(face.name))
        rules << QStringLiteral("font-family: ") + face.name;
    if (face.size > 0 && face.size < 10000)
        rules << QStringLiteral("font-size: ") + cssNumber(face.size) + QStringLiteral("px");
    const QVariant foreground = attributes.value(QJStyledText::foregroundColorAttribute);
    if (foreground.metaType() == QMetaType::fromType<QColor>() && foreground.value<QColor>().isValid())
        rules << QStringLiteral("color: ") + foreground.value<QColor>().name(QColor::HexRgb);
    const QVariant background = attributes.value(QJStyledText::backgroundColorAttribute);
    if (background.metaType() == QMetaType::fromType<QColor>() && background.value<QColor>().isValid())
        rules << QStringLiteral("background-color: ") + background.value<QColor>().name(QColor::HexRgb);
    return rules.join(QStringLiteral("; "));
}

std::optional<RWLink> linkOf(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<RWLink>())
        return value.value<RWLink>();
    if (value.metaType() == QMetaType::fromType<QUrl>())
        return RWLink::initWithHREF(value.toUrl().toString(), false);
    if (value.typeId() == QMetaType::QString && !value.toString().isEmpty())
        return RWLink::initWithHREF(value.toString(), false);
    return std::nullopt;
}

const QStringList &markupElements()
{
    static const QStringList elements{QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"),
                                      QStringLiteral("h4"), QStringLiteral("h5"), QStringLiteral("h6"),
                                      QStringLiteral("p"),  QStringLiteral("blockquote"), QStringLiteral("pre"),
                                      QStringLiteral("code")};
    return elements;
}

struct PictureWriter
{
    QString folder;
    QString prefix;
    QString sourcePrefix;
    int index = 0;
    bool failed = false;

    // The picture's source, or none when it is left out.
    std::optional<QString> write(const QByteArray &bytes)
    {
        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader reader(&buffer);
        const QByteArray format = reader.format().toLower();
        QImage image;
        const bool copied = format == "png" || format == "jpeg" || format == "jpg" || format == "gif";
        if (!copied) {
            image = reader.read();
            if (image.isNull()) {
                QJLog::log("exportAttributedString", QStringLiteral("Picture left out: it cannot be decoded"));
                return std::nullopt;
            }
        }
        const QString extension = copied ? (format == "jpg" ? QStringLiteral("jpeg") : QString::fromLatin1(format))
                                         : QStringLiteral("png");
        const QString name = prefix + u'_' + QString::number(++index) + u'.' + extension;
        const QString path = folder + u'/' + name;
        bool written = QDir().mkpath(folder);
        if (written && copied) {
            QFile file(path);
            written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
        } else if (written) {
            written = image.save(path, "PNG");
        }
        if (!written) {
            failed = true;
            return std::nullopt;
        }
        return sourcePrefix + name;
    }
};

} // namespace

RMHTMLExportResult RMHTML::exportAttributedString(const QJStyledText &text, const QString &toPath,
                                                  const QString &imagesFolder, const QString &imagePrefix,
                                                  const QString &HTMLTemplate, const QString &contentTag,
                                                  const RWPage *fromPage) const
{
    Q_UNUSED(toPath);
    const QString filesFolderName = m_parameters.value(QStringLiteral("filesFolderName")).toString();
    PictureWriter pictures{QDir::cleanPath(imagesFolder), RMString::stringEscapedForFilename(imagePrefix),
                           filesFolderName.isEmpty() ? QString() : filesFolderName + u'/'};

    QString html = QStringLiteral("<p>");
    qsizetype start = 0;
    for (const QJStyledText::Run &run : text.runs()) {
        const QVariantMap &attributes = run.attributes;
        const QString characters = text.string().mid(start, run.length);
        start += run.length;

        if (attributes.value(QJStyledText::ignoreFormattingAttribute).toBool()) {
            html += characters;
            continue;
        }
        QString inner;
        const QVariant attachment = attributes.value(QJStyledText::attachmentAttribute);
        for (const QChar c : characters) {
            if (c == u'\n' || c == QChar(0x2029)) {
                inner += QStringLiteral("</p>\n<p>");
            } else if (c == QChar(0x2028)) {
                inner += QStringLiteral("<br />");
            } else if (c == QChar(QJStyledText::attachmentCharacter)) {
                const QVariantMap picture = attachment.toMap();
                const QString alt = picture.value(QStringLiteral("name")).toString();
                if (const auto source = pictures.write(picture.value(QStringLiteral("data")).toByteArray()))
                    inner += QStringLiteral("<img src=\"") + RMString::stringEscapedForHTMLAttribute(*source)
                             + QStringLiteral("\" alt=\"") + RMString::stringEscapedForHTMLAttribute(alt)
                             + QStringLiteral("\" />");
                if (pictures.failed)
                    return {{}, QStringLiteral("StyledText export failed.")};
            } else {
                inner += RMString::stringEscapedForHTMLElementText(QString(c));
            }
        }

        const FontFace face = fontFace(attributes.value(QJStyledText::fontAttribute));
        const auto wrap = [&inner](const QString &open, const QString &close) { inner = open + inner + close; };
        const int shift = attributes.value(QJStyledText::superscriptAttribute).toInt();
        if (shift > 0)
            wrap(QStringLiteral("<sup>"), QStringLiteral("</sup>"));
        else if (shift < 0)
            wrap(QStringLiteral("<sub>"), QStringLiteral("</sub>"));
        if (attributes.value(QJStyledText::strikethroughAttribute).toInt() != 0)
            wrap(QStringLiteral("<s>"), QStringLiteral("</s>"));
        if (attributes.value(QJStyledText::underlineAttribute).toInt() != 0)
            wrap(QStringLiteral("<u>"), QStringLiteral("</u>"));
        if (face.name.contains(QStringLiteral("Italic")) || face.name.contains(QStringLiteral("Oblique")))
            wrap(QStringLiteral("<em>"), QStringLiteral("</em>"));
        if (face.name.contains(QStringLiteral("Bold")))
            wrap(QStringLiteral("<strong>"), QStringLiteral("</strong>"));
        if (const QString style = spanStyle(attributes, face); !style.isEmpty())
            wrap(QStringLiteral("<span style=\"") + style + QStringLiteral("\">"), QStringLiteral("</span>"));
        if (const auto link = linkOf(attributes.value(QJStyledText::linkAttribute))) {
            QString anchor;
            processLink(*link, fromPage, 0, anchor, filesFolderName);
            wrap(anchor, QStringLiteral("</a>"));
        }
        const QString element = attributes.value(QJStyledText::markupAttribute).toString().toLower();
        if (markupElements().contains(element))
            wrap(u'<' + element + u'>', QStringLiteral("</") + element + u'>');
        html += inner;
    }
    html += QStringLiteral("</p>");

    QString filled = HTMLTemplate;
    filled.replace(u'%' + contentTag + u'%', html);
    return {filled, {}};
}
