/*
 * Exports styled text as HTML. Each run is split at paragraph breaks, escaped and wrapped in
 * inline elements for its attributes; each paragraph becomes a p or li line; and the result
 * replaces a marker in a page template. BlockWriter tracks which list elements are open from one
 * paragraph to the next, and PictureWriter writes embedded pictures into a files folder and
 * answers their sources. The exporter's parameter dictionary, set by its factory, gives the files
 * folder name used in picture sources and passed on to link processing.
 */
#include "RMHTML.h"

#include "RMString.h"
#include "RMTextAttributes.h"
#include "RWLink.h"

#include "foundation/NSString.h"
#include "foundation/QJLog.h"
#include "foundation/QJStyledText.h"
#include "foundation/QJValueReader.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QUrl>

#include <optional>

std::shared_ptr<RMHTML> RMHTML::HTMLExporterWithParameterDictionary(const QVariantMap &parameters)
{
    // The parameters are kept for later exports; "filesFolderName" is the only one read here.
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
    // A null href is written as href="" rather than being left out.
    const QString href = link.href().isNull() ? QStringLiteral("") : link.href();
    html += QStringLiteral("<a href=\"") + RMString::stringEscapedForHTMLAttribute(href) + u'"';
    if (!link.title().isEmpty())
        html += QStringLiteral(" title=\"") + RMString::stringEscapedForHTMLAttribute(link.title()) + u'"';
    // Only the opening tag is written; the caller adds the closing </a>.
    html += u'>';
}

namespace {

bool isPlainFontName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        // Only letters, digits, space, hyphen and underscore pass, because the name goes into the
        // style rule unquoted: "Times New Roman" passes, while a name holding a quote or a
        // semicolon gets no font-family rule.
        if (!(c.isLetterOrNumber() || c == u' ' || c == u'-' || c == u'_'))
            return false;
    }
    return true;
}

using FontFace = RMTextAttributes::FontFace;

const auto fontFace = RMTextAttributes::fontFace;

QString cssNumber(double value) { return QString::number(value, 'g', 6); }

QString spanStyle(const QVariantMap &attributes, const FontFace &face)
{
    QStringList rules;
    if (isPlainFontName(face.name))
        rules << QStringLiteral("font-family: ") + face.name;
    // A size outside 0 to 10000, both ends excluded, writes no rule; 12.5 writes "font-size:
    // 12.5px".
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
    // A link value may be a link, a URL or a non-empty string; anything else means no anchor.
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
    // Only these markup values become elements; any other value is ignored rather than written out
    // as a tag.
    static const QStringList elements{QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"),
                                      QStringLiteral("h4"), QStringLiteral("h5"), QStringLiteral("h6"),
                                      QStringLiteral("p"),  QStringLiteral("blockquote"), QStringLiteral("pre"),
                                      QStringLiteral("code")};
    return elements;
}

const auto styleField = RMTextAttributes::styleField;

// What a paragraph style asks of its paragraph: an alignment and the lists it
// sits in, outermost first, each as the opening tag of its list element.
struct ParagraphFormat
{
    QString alignStyle;
    QStringList lists;
};

QString listTag(const QString &markerFormat)
{
    static const QHash<QString, QString> ordered = {
        {QStringLiteral("decimal"), QStringLiteral("<ol>")},
        {QStringLiteral("decimal-leading-zero"), QStringLiteral("<ol>")},
        {QStringLiteral("octal"), QStringLiteral("<ol>")},
        {QStringLiteral("lower-alpha"), QStringLiteral("<ol type=\"a\">")},
        {QStringLiteral("lower-latin"), QStringLiteral("<ol type=\"a\">")},
        {QStringLiteral("upper-alpha"), QStringLiteral("<ol type=\"A\">")},
        {QStringLiteral("upper-latin"), QStringLiteral("<ol type=\"A\">")},
        {QStringLiteral("lower-roman"), QStringLiteral("<ol type=\"i\">")},
        {QStringLiteral("upper-roman"), QStringLiteral("<ol type=\"I\">")},
    };
    // Marker kinds missing from the table, such as bullets, give an unordered list; "lower-roman"
    // gives <ol type="i">.
    return ordered.value(RMTextAttributes::listMarkerKind(markerFormat), QStringLiteral("<ul>"));
}

ParagraphFormat paragraphFormat(const QVariant &style)
{
    ParagraphFormat format;
    if (!style.isValid())
        return format;
    // The platform's alignment numbers: 0 left, 1 right, 2 centre, 3 justified, 4 natural.
    const std::optional<int> alignment = QJValueReader::intValue(styleField(style, QStringLiteral("NSAlignment")));
    // Left, natural and any other number write no alignment style.
    if (alignment == 1)
        format.alignStyle = QStringLiteral(" style=\"text-align: right\"");
    else if (alignment == 2)
        format.alignStyle = QStringLiteral(" style=\"text-align: center\"");
    else if (alignment == 3)
        format.alignStyle = QStringLiteral(" style=\"text-align: justify\"");
    // One entry per nested list, outermost first, so that BlockWriter can compare nesting depth by
    // depth.
    for (const QVariant &list : RMTextAttributes::textLists(style))
        format.lists.append(listTag(styleField(list, QStringLiteral("NSMarkerFormat")).toString()));
    return format;
}

// The platform keeps a list item's marker in the text as "\t<marker>\t" at the
// start of the paragraph; the list element draws its own, so it is left out.
qsizetype listMarkerLength(const QString &text, qsizetype at)
{
    if (at >= text.size() || text.at(at) != u'\t')
        return 0;
    // The closing tab must come within 16 characters of the opening one: for "\t1.\tItem" at 0 it
    // is found at 3, so 4 characters are skipped.
    for (qsizetype i = at + 1; i < text.size() && i <= at + 16; ++i) {
        const QChar c = text.at(i);
        if (c == u'\t')
            return i - at + 1;
        // A paragraph break before any closing tab means a plain leading tab, which is kept as
        // text.
        if (c == u'\n' || c == QChar(0x2029))
            return 0;
    }
    return 0;
}

// Paragraphs become "<p>" lines and list items "<li>" lines, with the list
// elements opened and closed around runs of items.
class BlockWriter
{
public:
    void add(const ParagraphFormat &format, const QString &html)
    {
        // Lists are compared by their opening tags, depth by depth, so consecutive items with the
        // same tags stay in one open list.
        qsizetype common = 0;
        while (common < m_open.size() && common < format.lists.size() && m_open[common] == format.lists[common])
            ++common;
        // Deeper lists that the new paragraph is not in close first: with [<ul>, <ol>] open, a
        // paragraph in [<ul>] writes </ol> and then its item.
        closeTo(common);
        for (qsizetype i = common; i < format.lists.size(); ++i) {
            m_lines.append(format.lists[i]);
            m_open.append(format.lists[i]);
        }
        if (format.lists.isEmpty())
            m_lines.append(QStringLiteral("<p") + format.alignStyle + u'>' + html + QStringLiteral("</p>"));
        else
            m_lines.append(QStringLiteral("<li") + format.alignStyle + u'>' + html + QStringLiteral("</li>"));
    }

    QString finish()
    {
        closeTo(0);
        return m_lines.join(u'\n');
    }

private:
    void closeTo(qsizetype depth)
    {
        while (m_open.size() > depth)
            m_lines.append(m_open.takeLast().startsWith(QStringLiteral("<ol")) ? QStringLiteral("</ol>")
                                                                               : QStringLiteral("</ul>"));
    }

    QStringList m_open;
    QStringList m_lines;
};

struct PictureWriter
{
    QString folder;
    QString prefix;
    // The files folder as the page's markup names it.
    QString sourceFolder;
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
        // PNG, JPEG and GIF bytes are copied as they stand; any other format the reader can decode
        // is re-encoded as PNG.
        const bool copied = format == "png" || format == "jpeg" || format == "jpg" || format == "gif";
        if (!copied) {
            image = reader.read();
            if (image.isNull()) {
                // A picture that cannot be decoded is logged and left out, but the export goes on.
                QJLog::log("exportAttributedString", QStringLiteral("Picture left out: it cannot be decoded"));
                return std::nullopt;
            }
        }
        // The format name "jpg" is written with the extension "jpeg".
        const QString extension = copied ? (format == "jpg" ? QStringLiteral("jpeg") : QString::fromLatin1(format))
                                         : QStringLiteral("png");
        // Pictures are numbered from 1 within one export: prefix "Photo" gives Photo_1.png,
        // Photo_2.jpeg and so on.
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
            // A write failure, unlike a decode failure, sets failed, and that ends the whole
            // export.
            failed = true;
            return std::nullopt;
        }
        // The source joins the files folder name from the parameters with the file name; it is not
        // the folder on disk.
        return NSString::stringByAppendingPathComponent(sourceFolder, name);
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
    // The prefix is escaped for use in a file name before it becomes part of each picture's name.
    PictureWriter pictures{QDir::cleanPath(imagesFolder), RMString::stringEscapedForFilename(imagePrefix),
                           filesFolderName};

    // The inline elements of one run's piece, innermost first.
    const auto wrapInline = [this](QString inner, const QVariantMap &attributes, const RWPage *page,
                                   const QString &folderName) {
        // Each wrap encloses what is already there, so later checks give the outer elements: a
        // bold italic linked "Hi" in Helvetica-BoldOblique becomes <a ...><span
        // ...><strong><em>Hi</em></strong></span></a>, and a markup element encloses everything.
        const FontFace face = fontFace(attributes.value(QJStyledText::fontAttribute));
        const auto wrap = [&inner](const QString &open, const QString &close) { inner = open + inner + close; };
        const int shift = QJValueReader::intValue(attributes.value(QJStyledText::superscriptAttribute)).value_or(0);
        if (shift > 0)
            wrap(QStringLiteral("<sup>"), QStringLiteral("</sup>"));
        else if (shift < 0)
            wrap(QStringLiteral("<sub>"), QStringLiteral("</sub>"));
        if (QJValueReader::intValue(attributes.value(QJStyledText::strikethroughAttribute)).value_or(0) != 0)
            wrap(QStringLiteral("<s>"), QStringLiteral("</s>"));
        if (QJValueReader::intValue(attributes.value(QJStyledText::underlineAttribute)).value_or(0) != 0)
            wrap(QStringLiteral("<u>"), QStringLiteral("</u>"));
        // Italic and bold are read from the font's face name, so "Helvetica-BoldOblique" gets both
        // elements.
        if (face.name.contains(QStringLiteral("Italic")) || face.name.contains(QStringLiteral("Oblique")))
            wrap(QStringLiteral("<em>"), QStringLiteral("</em>"));
        if (face.name.contains(QStringLiteral("Bold")))
            wrap(QStringLiteral("<strong>"), QStringLiteral("</strong>"));
        if (const QString style = spanStyle(attributes, face); !style.isEmpty())
            wrap(QStringLiteral("<span style=\"") + style + QStringLiteral("\">"), QStringLiteral("</span>"));
        if (const auto link = linkOf(attributes.value(QJStyledText::linkAttribute))) {
            QString anchor;
            // processLink writes only the opening anchor into a fresh string; the closing tag is
            // added here.
            processLink(*link, page, 0, anchor, folderName);
            wrap(anchor, QStringLiteral("</a>"));
        }
        const QString element = attributes.value(QJStyledText::markupAttribute).toString().toLower();
        if (markupElements().contains(element))
            wrap(u'<' + element + u'>', QStringLiteral("</") + element + u'>');
        return inner;
    };

    const QString &characters = text.string();
    BlockWriter blocks;
    ParagraphFormat format;
    QString paragraph;
    qsizetype skipUntil = 0;
    // A paragraph's format comes from the attributes at its first character; for a list item,
    // skipUntil moves past the marker stored in the text.
    const auto startParagraph = [&](qsizetype at) {
        format = paragraphFormat(text.attributesAt(at).value(QJStyledText::paragraphStyleAttribute));
        skipUntil = format.lists.isEmpty() ? at : at + listMarkerLength(characters, at);
    };
    startParagraph(0);

    qsizetype start = 0;
    for (const QJStyledText::Run &run : text.runs()) {
        const QVariantMap &attributes = run.attributes;
        const qsizetype end = start + run.length;
        // Runs marked to ignore formatting are copied into the paragraph unescaped and without
        // inline elements, and their line breaks do not start new paragraphs.
        if (QJValueReader::boolValue(attributes.value(QJStyledText::ignoreFormattingAttribute)).value_or(false)) {
            paragraph += characters.mid(start, run.length);
            start = end;
            continue;
        }
        const QVariant attachment = attributes.value(QJStyledText::attachmentAttribute);
        // A run is written piece by piece between paragraph breaks, so that
        // its inline elements never straddle a paragraph.
        QString piece;
        QString plain;
        const auto takePlain = [&] {
            piece += RMString::stringEscapedForHTMLElementText(plain);
            plain.clear();
        };
        const auto flushPiece = [&] {
            takePlain();
            if (!piece.isEmpty())
                paragraph += wrapInline(piece, attributes, fromPage, filesFolderName);
            piece.clear();
        };
        for (qsizetype i = start; i < end; ++i) {
            // The marker skip can reach across run boundaries, because skipUntil outlives the run
            // in which it was set.
            if (i < skipUntil)
                continue;
            const QChar c = characters.at(i);
            // Both a newline and U+2029 end a paragraph; the characters after the break read their
            // own paragraph style.
            if (c == u'\n' || c == QChar(0x2029)) {
                flushPiece();
                blocks.add(format, paragraph);
                paragraph.clear();
                startParagraph(i + 1);
            } else if (c == QChar(0x2028)) {
                takePlain();
                piece += QStringLiteral("<br />");
            } else if (c == QChar(QJStyledText::attachmentCharacter)) {
                takePlain();
                const QVariantMap picture = attachment.toMap();
                const QString alt = picture.value(QStringLiteral("name")).toString();
                // The attachment's map gives the picture's bytes under "data" and its alt text
                // under "name"; a picture that is left out writes nothing.
                if (const auto source = pictures.write(picture.value(QStringLiteral("data")).toByteArray()))
                    piece += QStringLiteral("<img src=\"") + RMString::stringEscapedForHTMLAttribute(*source)
                             + QStringLiteral("\" alt=\"") + RMString::stringEscapedForHTMLAttribute(alt)
                             + QStringLiteral("\" />");
                // Once a picture cannot be written, the export answers an empty text with an error
                // message instead.
                if (pictures.failed)
                    return {{}, QStringLiteral("StyledText export failed.")};
            } else {
                plain += c;
            }
        }
        // Whatever is left after the run's last break is wrapped with this run's attributes before
        // the next run starts.
        flushPiece();
        start = end;
    }
    // The last paragraph is always added, so an empty text yields "<p></p>" and a text ending in a
    // break gets a trailing empty paragraph.
    blocks.add(format, paragraph);
    const QString html = blocks.finish();

    QString filled = HTMLTemplate;
    // Every occurrence of the content tag between percent signs is replaced: contentTag "content"
    // fills "%content%".
    filled.replace(u'%' + contentTag + u'%', html);
    return {filled, {}};
}
