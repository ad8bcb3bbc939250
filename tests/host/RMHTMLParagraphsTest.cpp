/*
 * Tests paragraph-level HTML export: alignment as a style on p or li, lists grouped into ul or ol
 * by marker format and nesting, and inline markup closed at paragraph ends. Paragraph styles are
 * given either as plain dictionaries or as unregistered archived objects that are read back from
 * an archive.
 */
#include "RMHTMLTestSupport.h"
#include "foundation/QJArchiveClassRegistry.h"
#include "foundation/QJArchiveLimits.h"
#include "foundation/QJArchivedObject.h"
#include "foundation/QJKeyedArchiver.h"
#include "foundation/QJKeyedUnarchiver.h"
#include "foundation/QJStyledText.h"
#include "host/QJStyledTextCoding.h"
#include "host/RMHTML.h"

#include <gtest/gtest.h>

namespace {

using S = QJStyledText;

// A paragraph style as the editor hands it over: a dictionary.
QVariantMap paragraphStyle(int alignment, const QStringList &markers = {})
{
    // Each marker becomes one text-list dictionary, outermost first, and NSTextLists is added only
    // when there are markers.
    QVariantList lists;
    for (const QString &marker : markers)
        lists.append(QVariantMap{{QStringLiteral("NSMarkerFormat"), marker}});
    QVariantMap style{{QStringLiteral("NSAlignment"), alignment}};
    if (!lists.isEmpty())
        style.insert(QStringLiteral("NSTextLists"), lists);
    return style;
}

// Text whose paragraphs carry the given styles (none: no paragraph style).
QJStyledText paragraphs(const QList<std::pair<QString, QVariant>> &items)
{
    QJStyledText text;
    for (qsizetype i = 0; i < items.size(); ++i) {
        QVariantMap attributes;
        if (items[i].second.isValid())
            attributes.insert(S::paragraphStyleAttribute, items[i].second);
        // A newline goes between items but not after the last, and it belongs to the preceding
        // paragraph's run, so that paragraph's style covers it.
        text.append(items[i].first + (i + 1 < items.size() ? QStringLiteral("\n") : QString()), attributes);
    }
    return text;
}

TEST(RMHTMLParagraphs, AlignmentAndListsTable)
{
    const QVariant none;
    const QVariant bullets = paragraphStyle(4, {QStringLiteral("{disc}")});
    const QVariant numbers = paragraphStyle(0, {QStringLiteral("{decimal}.")});
    const struct
    {
        const char *name;
        QJStyledText text;
        QString html;
    } cases[] = {
        {"alignments",
         paragraphs({{"l", paragraphStyle(0)},
                     {"r", paragraphStyle(1)},
                     {"c", paragraphStyle(2)},
                     {"j", paragraphStyle(3)},
                     {"n", paragraphStyle(4)}}),
         "<p>l</p>\n<p style=\"text-align: right\">r</p>\n<p style=\"text-align: center\">c</p>\n"
         "<p style=\"text-align: justify\">j</p>\n<p>n</p>"},
        {"a bulleted list between paragraphs, markers left out",
         paragraphs({{"intro", none}, {"\t\u2022\tone", bullets}, {"\t\u2022\ttwo", bullets}, {"end", none}}),
         "<p>intro</p>\n<ul>\n<li>one</li>\n<li>two</li>\n</ul>\n<p>end</p>"},
        {"a numbered list, then a bulleted one",
         paragraphs({{"\t1.\ta", numbers}, {"\t\u2022\tb", bullets}}),
         "<ol>\n<li>a</li>\n</ol>\n<ul>\n<li>b</li>\n</ul>"},
        {"marker kinds",
         paragraphs({{"a", paragraphStyle(0, {QStringLiteral("{lower-roman}")})},
                     {"b", paragraphStyle(0, {QStringLiteral("{upper-alpha})")})},
                     {"c", paragraphStyle(0, {QStringLiteral("{square}")})}}),
         "<ol type=\"i\">\n<li>a</li>\n</ol>\n<ol type=\"A\">\n<li>b</li>\n</ol>\n<ul>\n<li>c</li>\n</ul>"},
        {"a nested list",
         paragraphs({{"outer", bullets},
                     {"inner", paragraphStyle(0, {QStringLiteral("{disc}"), QStringLiteral("{decimal}")})},
                     {"back", bullets}}),
         "<ul>\n<li>outer</li>\n<ol>\n<li>inner</li>\n</ol>\n<li>back</li>\n</ul>"},
        {"a centred list item",
         paragraphs({{"x", paragraphStyle(2, {QStringLiteral("{disc}")})}}),
         "<ul>\n<li style=\"text-align: center\">x</li>\n</ul>"},
        {"a tab that is no marker stays", paragraphs({{"\tno second tab", bullets}}),
         "<ul>\n<li>\tno second tab</li>\n</ul>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(exportBody(c.text), c.html) << c.name;
}

TEST(RMHTMLParagraphs, InlineElementsCloseAtEachParagraph)
{
    QJStyledText text(QStringLiteral("ab\ncd"), {{S::underlineAttribute, 1}});
    // The centred style starts at index 3 and covers two characters, which is "cd" after "ab\n".
    // The underline is closed before </p> and reopened in the next paragraph.
    text.addAttribute(S::paragraphStyleAttribute, paragraphStyle(2), 3, 2);
    EXPECT_EQ(exportBody(text), QStringLiteral("<p><u>ab</u></p>\n<p style=\"text-align: center\"><u>cd</u></p>"));
}

// An archived object with a class this build does not know, as documents hold
// paragraph styles and text lists.
class Archived : public QJArchivedObject
{
public:
    Archived(QString className, QList<std::pair<QString, QVariant>> keys)
        : m_class(std::move(className)), m_keys(std::move(keys))
    {
    }
    // The class is given as its name and then NSObject. No registry entry exists for it, so it is
    // written as an unknown class.
    QStringList classChain() const override { return {m_class, QStringLiteral("NSObject")}; }
    // Writes each stored key and value in order, through encodeObject.
    void encodeWithCoder(QJKeyedArchiver &coder) const override
    {
        for (const auto &[key, value] : m_keys)
            coder.encodeObject(value, key);
    }
    // Always fails, so this type cannot be rebuilt from an archive. The test only writes it.
    bool initWithCoder(QJKeyedUnarchiver &) override { return false; }

private:
    QString m_class;
    QList<std::pair<QString, QVariant>> m_keys;
};

// Only the styled-text coding is registered, so the paragraph style and its text list are read
// back as whatever the unarchiver keeps for unknown classes. Export must still find alignment 2
// and the decimal marker in them.
TEST(RMHTMLParagraphs, ArchivedParagraphStylesAreRead)
{
    const auto list = std::make_shared<Archived>(
        QStringLiteral("NSTextList"),
        QList<std::pair<QString, QVariant>>{{QStringLiteral("NSMarkerFormat"), QStringLiteral("{decimal}")}});
    const auto style = std::make_shared<Archived>(
        QStringLiteral("NSParagraphStyle"),
        QList<std::pair<QString, QVariant>>{{QStringLiteral("NSAlignment"), 2},
                                            {QStringLiteral("NSTextLists"),
                                             QVariantList{QJArchivedObject::toVariant(list)}}});
    // The "\t1.\t" marker text is removed in the exported list item.
    const QJStyledText text(QStringLiteral("\t1.\tfirst"),
                            {{S::paragraphStyleAttribute, QJArchivedObject::toVariant(style)}});

    QJArchiveClassRegistry registry;
    QJStyledTextCoding::registerCoding(registry);
    QJKeyedArchiver coder(registry);
    coder.encodeObject(QVariant::fromValue(text), QStringLiteral("text"));
    QJKeyedUnarchiver reader(coder.finishEncoding(), QJArchiveLimits::documentDefaults(), registry);
    const QVariant back = reader.decodeObject(QStringLiteral("text"), {QStringLiteral("NSAttributedString")});
    ASSERT_EQ(back.metaType(), QMetaType::fromType<QJStyledText>());
    EXPECT_EQ(exportBody(back.value<QJStyledText>()),
              QStringLiteral("<ol>\n<li style=\"text-align: center\">first</li>\n</ol>"));
}

} // namespace
