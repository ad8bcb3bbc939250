#pragma once

#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>
#include <QVariantMap>

#include <vector>

// Styled text: characters plus runs of attributes, implicitly shared. Indices
// and lengths count UTF-16 units, as the platform's strings do. Adjacent runs
// with equal attributes are always merged, so two texts that look the same
// compare equal. Attribute values are plain QVariants: colours (QColor), links
// and archived objects this layer does not know travel through untouched.
class QJStyledText
{
public:
    struct Run
    {
        qsizetype length = 0;
        QVariantMap attributes;
        friend bool operator==(const Run &a, const Run &b)
        {
            return a.length == b.length && a.attributes == b.attributes;
        }
    };

    // The platform's attribute names (the keys written to archives). Inline, so
    // they are ready before any static of a file that includes this header.
    static inline const QString fontAttribute = QStringLiteral("NSFont");
    static inline const QString foregroundColorAttribute = QStringLiteral("NSColor");
    static inline const QString backgroundColorAttribute = QStringLiteral("NSBackgroundColor");
    static inline const QString underlineAttribute = QStringLiteral("NSUnderline");
    static inline const QString strikethroughAttribute = QStringLiteral("NSStrikethrough");
    static inline const QString superscriptAttribute = QStringLiteral("NSSuperScript");  // > 0 up, < 0 down
    static inline const QString paragraphStyleAttribute = QStringLiteral("NSParagraphStyle");
    static inline const QString linkAttribute = QStringLiteral("NSLink");
    static inline const QString attachmentAttribute = QStringLiteral("NSAttachment");
    // The host text view's own attributes.
    static inline const QString ignoreFormattingAttribute = QStringLiteral("RWIgnoreFormatting");
    static inline const QString markupAttribute = QStringLiteral("RWMarkup");  // an element name

    // The character an attachment stands on.
    static constexpr char16_t attachmentCharacter = 0xFFFC;

    QJStyledText();
    QJStyledText(const QJStyledText &other);
    QJStyledText &operator=(const QJStyledText &other);
    ~QJStyledText();
    explicit QJStyledText(const QString &text, const QVariantMap &attributes = {});
    // One attachment character carrying the attachment value.
    static QJStyledText withAttachment(const QVariant &attachment);

    const QString &string() const;
    qsizetype length() const;
    bool isEmpty() const { return length() == 0; }
    const std::vector<Run> &runs() const;

    // The attributes at a character (none past the end).
    QVariantMap attributesAt(qsizetype index) const;

    // Replace the attributes of a range (clipped to the text).
    void setAttributes(const QVariantMap &attributes, qsizetype start, qsizetype length);
    void addAttribute(const QString &name, const QVariant &value, qsizetype start, qsizetype length);
    void removeAttribute(const QString &name, qsizetype start, qsizetype length);
    // Replaces a range (clipped) with plain characters; they take the
    // attributes of the first character replaced, or of the character before
    // when nothing is replaced.
    void replaceCharacters(qsizetype start, qsizetype length, const QString &replacement);
    // Appends characters with their own attributes.
    void append(const QString &text, const QVariantMap &attributes = {});
    void append(const QJStyledText &other);

    // Replaces every occurrence of target inside [start, start + length) (a
    // negative length: to the end), never searching inserted text again;
    // answers the count. An empty target answers 0.
    qsizetype QJreplaceOccurrencesOfString(const QString &target, const QString &replacement,
                                           Qt::CaseSensitivity sensitivity = Qt::CaseSensitive,
                                           qsizetype start = 0, qsizetype length = -1);

    // Builds the text from characters and runs as they are read from outside:
    // runs are clipped to the text, and what they do not cover reads plain.
    static QJStyledText fromRuns(const QString &text, const std::vector<Run> &runs);

    friend bool operator==(const QJStyledText &a, const QJStyledText &b);
    friend bool operator!=(const QJStyledText &a, const QJStyledText &b) { return !(a == b); }

private:
    class Data;
    void normalize();
    // Splits a run so that a boundary falls at index; answers the run starting there.
    std::size_t splitAt(qsizetype index);
    // Clips a range to the text and splits runs at its ends; answers the runs
    // [first, last) that cover it.
    std::pair<std::size_t, std::size_t> isolate(qsizetype &start, qsizetype &end, qsizetype length);

    QSharedDataPointer<Data> d;
};

Q_DECLARE_METATYPE(QJStyledText)
