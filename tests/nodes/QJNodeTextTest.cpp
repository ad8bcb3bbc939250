/*
 * Tests the text element: its default text, its built-in controls, the CSS it derives from its
 * style fields, the exporter calls behind its preview and published markup, the encodings of
 * published markup, its property-list and archive forms, and how style keys and global content
 * update it. The fixture installs a recording exporter factory as the shared one around each test,
 * and builds elements on a test page with nid 7 and uid U1. A manual scheduler scope lets tests
 * advance time and count pending timers. Several tests are tables whose cases each run on a fresh
 * element.
 */
#include "QJNodeTextTestSupport.h"
#include "QJStoredNodeKeys.h"

#include "foundation/QJKeyedArchiver.h"
#include "foundation/QJKeyedUnarchiver.h"
#include "foundation/QJLog.h"
#include "foundation/QJManualScheduler.h"
#include "kit/QJFrameworkResources.h"
#include "kit/QJPropertyDefinition.h"
#include "nodes/QJNodeFieldTable.h"
#include "nodes/QJNodeContainer.h"
#include "nodes/QJNodeHTML.h"

#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>


namespace {

class QJNodeTextTest : public ::testing::Test
{
protected:
    // Every export in a test goes through the recording factory. TearDown sets the shared factory
    // back to null so no later test reaches this fixture's factory.
    void SetUp() override { QJNodeTextExporterFactory::setShared(factory); }
    void TearDown() override { QJNodeTextExporterFactory::setShared(nullptr); }

    // A text element with nid 7 on the page.
    std::shared_ptr<QJNodeText> textOnPage(const QString &text = QStringLiteral("x<y"))
    {
        auto node = QJNode::make<QJNodeText>();
        // Nid 7 is what yields the "cairns_in_7_p1" and "cairns_image_7" names expected below, and
        // uid U1 the "files_U1_" and "cairns_image_U1_" ones.
        node->setNid(QStringLiteral("7"));
        node->setUid(QStringLiteral("U1"));
        node->setAttributedText(QVariant::fromValue(QJStyledText(text)));
        // The page becomes the plugin, and exports read its temp path, params and host page.
        node->setPlugin(page);
        return node;
    }

    // By reference, so tests read the exporter's calls in the order they were made, and later
    // calls keep growing the same list.
    QList<RecordingExporter::Call> &calls() { return factory->exporter->calls; }

    // Timers that element changes start land in this manual scheduler, which the style-key test
    // advances and counts.
    QJManualSchedulerScope scheduler;
    std::shared_ptr<RecordingExporterFactory> factory = std::make_shared<RecordingExporterFactory>();
    std::shared_ptr<TextPage> page = std::make_shared<TextPage>();
};

TEST_F(QJNodeTextTest, ShowsTheBundleTextUntilReplacedAndClearBringsItBack)
{
    // The resource is read independently so QJNodeText::lorem() is checked against the bundled
    // file. The asserts stop the test if that file can't be read.
    QFile resource(QJFrameworkResources::pathForResource(QStringLiteral("lorem"), QStringLiteral("txt")));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    const QString lorem = QString::fromUtf8(resource.readAll());
    ASSERT_FALSE(lorem.isEmpty());
    EXPECT_EQ(QJNodeText::lorem(), lorem);

    auto node = QJNode::make<QJNodeText>();
    EXPECT_EQ(node->styledText(), QJStyledText(lorem));
    EXPECT_EQ(QJNodeText::initWithDefault(QStringLiteral("Hello"))->styledText(), QJStyledText(QStringLiteral("Hello")));
    // A null default falls back to the lorem text, the same as a new element.
    EXPECT_EQ(QJNodeText::initWithDefault(QString())->styledText(), QJStyledText(lorem));

    node->setAttributedText(QVariant::fromValue(QJStyledText(QStringLiteral("mine"))));
    node->setInnerCache(QStringLiteral("cached"));
    // Clearing brings back the lorem text and nulls the inner cache. The element then reports
    // itself as not clearable.
    node->clear();
    EXPECT_EQ(node->styledText(), QJStyledText(lorem));
    EXPECT_TRUE(node->innerCache().isNull());
    EXPECT_FALSE(node->isClearable());
    EXPECT_EQ(node->images(), QStringList());
    EXPECT_FALSE(node->defaultControls().value(QStringLiteral("properties")).toList().isEmpty());
}

// Every built-in text control edits a settable field of the element, and a
// value of its menu is taken by that field.
TEST_F(QJNodeTextTest, TextControlsEditSettableFields)
{
    auto node = textOnPage();
    const QVariantList properties = node->defaultControls().value(QStringLiteral("properties")).toList();
    QSet<QString> edited;
    // For each built-in control, the field at its key path must exist, be settable and have a
    // plist form. Every menu value must also convert to that field's kind.
    for (const QVariant &entry : properties) {
        const QJPropertyDefinition definition(entry.toMap());
        SCOPED_TRACE(definition.identifier().toStdString());
        const QJNodeField *field = node->fieldTable().field(definition.keyPath());
        ASSERT_TRUE(field);
        EXPECT_TRUE(field->isSettable());
        EXPECT_TRUE(field->isPlistForm());
        for (const QVariant &item : entry.toMap().value(QStringLiteral("items")).toList())
            EXPECT_TRUE(QJNodeFieldTable::convert(field->kind, item.toMap().value(QStringLiteral("value"))));
        edited.insert(definition.keyPath());
    }
    // The controls together must edit exactly these eight key paths, with none missing or extra.
    EXPECT_EQ(edited, QSet<QString>({"lineSpacingIndex", "lineHeight", "letterSpacing", "wordSpacing",
                                     "textTransformIndex", "fontSize", "fontWeightIndex", "encode"}));
}

TEST_F(QJNodeTextTest, TextCssTable)
{
    // A locale with a decimal comma must not reach the CSS.
    const QLocale previous;
    // A German default locale formats 1.5 as "1,5", so the expected "1.500000em" shows the CSS
    // ignores the locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The rows show these rules. Line spacing 0 writes nothing, 1 writes 2em and 2 writes 3em, and
    // lineHeight is ignored for these. Index 3 writes lineHeight/100 with six decimals (150 gives
    // 1.500000em, 1 gives 0.010000em), but nothing at 100. Index 7 writes nothing. Nonzero
    // spacings are px. Transforms 1 to 3 are capitalize, uppercase and lowercase, and 4 writes
    // nothing. Font size is a percent unless 100. Weight 0 is lighter, 1 writes nothing, 2 is
    // bold, 3 is bolder and 4 writes nothing.
    const struct
    {
        int lineSpacing, lineHeight, letter, word, transform, size, weight;
        const char *css;
    } cases[] = {
        {0, 100, 0, 0, 0, 100, 1, ""},
        {1, 100, 0, 0, 0, 100, 1, "\tline-height: 2em;\n"},
        {2, 100, 0, 0, 0, 100, 1, "\tline-height: 3em;\n"},
        {3, 100, 0, 0, 0, 100, 1, ""},
        {3, 150, 0, 0, 0, 100, 1, "\tline-height: 1.500000em;\n"},
        {3, 133, 0, 0, 0, 100, 1, "\tline-height: 1.330000em;\n"},
        {3, 1, 0, 0, 0, 100, 1, "\tline-height: 0.010000em;\n"},
        {1, 150, 0, 0, 0, 100, 1, "\tline-height: 2em;\n"},
        {7, 150, 0, 0, 0, 100, 1, ""},
        {0, 100, -2, 5, 0, 100, 1, "\tletter-spacing: -2px;\n\tword-spacing: 5px;\n"},
        {0, 100, 0, 0, 1, 100, 1, "\ttext-transform: capitalize;\n"},
        {0, 100, 0, 0, 2, 100, 1, "\ttext-transform: uppercase;\n"},
        {0, 100, 0, 0, 3, 100, 1, "\ttext-transform: lowercase;\n"},
        {0, 100, 0, 0, 4, 100, 1, ""},
        {0, 100, 0, 0, 0, 120, 1, "\tfont-size: 120%;\n"},
        {0, 100, 0, 0, 0, 100, 0, "\tfont-weight: lighter;\n"},
        {0, 100, 0, 0, 0, 100, 2, "\tfont-weight: bold;\n"},
        {0, 100, 0, 0, 0, 100, 3, "\tfont-weight: bolder;\n"},
        {0, 100, 0, 0, 0, 100, 4, ""},
        {3, 250, 1, 2, 2, 90, 2,
         "\tline-height: 2.500000em;\n\tletter-spacing: 1px;\n\tword-spacing: 2px;\n\ttext-transform: uppercase;\n"
         "\tfont-size: 90%;\n\tfont-weight: bold;\n"},
    };
    // Each case uses a fresh element, so no cached style leaks between rows. The last row shows
    // the fixed order of the declarations.
    for (const auto &c : cases) {
        auto node = textOnPage();
        node->setLineSpacingIndex(c.lineSpacing);
        node->setLineHeight(c.lineHeight);
        node->setLetterSpacing(c.letter);
        node->setWordSpacing(c.word);
        node->setTextTransformIndex(c.transform);
        node->setFontSize(c.size);
        node->setFontWeightIndex(c.weight);
        const QString css = QString::fromUtf8(c.css);
        EXPECT_EQ(node->inStyle(), css) << c.css;
        // cssEach wraps a non-empty inner style in a rule for the inner id, and gives a null
        // string when there is nothing to write.
        EXPECT_EQ(node->cssEach(), css.isEmpty() ? QString() : "\n#cairns_in_7_p1 {\n" + css + "}\n") << c.css;
        // The answer is cached, the empty one included.
        EXPECT_FALSE(node->inStyleStorage().isNull());
        EXPECT_EQ(node->inStyleStorage(), css);
    }
    // Expectations don't leave the loop early, so the default locale is restored here after every
    // row.
    QLocale::setDefault(previous);

    // A stored answer is the answer until a style key drops it.
    auto node = textOnPage();
    // No field can produce "color: red", so getting it back shows inStyle returns the stored text
    // without recomputing.
    node->setInStyleStorage(QStringLiteral("\tcolor: red;\n"));
    EXPECT_EQ(node->inStyle(), QStringLiteral("\tcolor: red;\n"));
    // Setting a style key through the key path drops the stored text. The recomputed style holds
    // only the new font size, because the rest are defaults.
    node->setValueForKeyPath(120, QStringLiteral("fontSize"));
    EXPECT_EQ(node->inStyle(), QStringLiteral("\tfont-size: 120%;\n"));
}

TEST_F(QJNodeTextTest, PreviewAndPublishExportsTellTheExporterWhereAndHow)
{
    auto node = textOnPage(QStringLiteral("Hi"));
    const QString temp = page->temp.path();

    // The image counter is shared across elements and tests, so it is read relative to its value
    // here. Four exports follow: the first preview, the preview after the flush, and each of the
    // two innerHTML calls, which are not cached.
    const qint64 before = QJNodeText::imageCount();
    EXPECT_EQ(node->innerPreview(), QStringLiteral("<b>Hi</b>"));
    node->flushInnerCache();
    node->innerPreview();
    EXPECT_EQ(node->innerHTML(), QStringLiteral("<b>Hi</b>"));
    node->innerHTML();
    EXPECT_EQ(QJNodeText::imageCount(), before + 4);

    ASSERT_EQ(calls().size(), 4);
    // The first two calls are the previews. They take the counter value of their own export, so
    // with before = 10 the first writes to "files_U1_11/.." under the temp path with prefix
    // "cairns_image_U1_11".
    const QString n1 = QString::number(before + 1);
    const QString n2 = QString::number(before + 2);
    EXPECT_EQ(calls()[0].toPath, temp);
    EXPECT_EQ(calls()[0].imagesFolder, temp + "/files_U1_" + n1 + "/..");
    EXPECT_EQ(calls()[0].prefix, "cairns_image_U1_" + n1);
    EXPECT_EQ(calls()[1].prefix, "cairns_image_U1_" + n2);
    // All four calls share the template, the content tag and the page's host page.
    for (const auto &call : calls()) {
        EXPECT_EQ(call.htmlTemplate, QStringLiteral("%content%"));
        EXPECT_EQ(call.contentTag, QStringLiteral("content"));
        EXPECT_EQ(call.page, page->hostPage().get());
    }
    // The published calls write straight into the temp folder and name images by the nid alone.
    for (const auto &call : calls().mid(2)) {
        EXPECT_EQ(call.imagesFolder, temp);
        EXPECT_EQ(call.prefix, QStringLiteral("cairns_image_7"));
    }
    // A cached preview makes no export.
    node->innerPreview();
    EXPECT_EQ(calls().size(), 4);
}

TEST_F(QJNodeTextTest, ExporterChoiceAndTheFallbacksToPlainCharacters)
{
    auto node = textOnPage(QStringLiteral("a<b"));
    // Without params the factory makes its plain exporter. A "publish" mode makes the
    // parameterised one, named by the mode and a files folder.
    node->innerHTML();
    page->params = QVariantMap{{QStringLiteral("mode"), QStringLiteral("publish")}};
    node->innerHTML();
    // Once the params name a files folder, it replaces the page's "files".
    page->params->insert(QStringLiteral("filesFolderName"), QStringLiteral("assets"));
    node->innerHTML();
    // The page's files folder joins parameters that do not name one.
    EXPECT_EQ(factory->made, QStringList({QStringLiteral("plain"), QStringLiteral("parameters:publish:files"),
                                          QStringLiteral("parameters:publish:assets")}));

    // An older host without the parameterised exporter, a page without a host
    // page, and a detached node: the plain characters, and no export counted.
    const qint64 count = QJNodeText::imageCount();
    // When the factory lacks the parameterised exporter, the element shows its characters
    // unexported.
    factory->parameterised = false;
    EXPECT_EQ(node->innerHTML(), QStringLiteral("a<b"));
    factory->parameterised = true;
    // Without a host page, the characters are shown unexported.
    page->setHostPage(nullptr);
    EXPECT_EQ(node->innerHTML(), QStringLiteral("a<b"));
    // For a page element with no host page, the attributed preview with no option is an empty
    // string.
    EXPECT_EQ(textOnPage(QStringLiteral("c"))->previewAttributedString(std::nullopt), QStringLiteral(""));
    // A detached element has no plugin, so its markup is its plain characters.
    auto detached = QJNode::make<QJNodeText>();
    detached->setAttributedText(QVariant::fromValue(QJStyledText(QStringLiteral("d"))));
    EXPECT_EQ(detached->innerHTML(), QStringLiteral("d"));
    EXPECT_EQ(QJNodeText::imageCount(), count);
    // Three calls remain, all from the first part of this test.
    EXPECT_EQ(calls().size(), 3);
}

TEST_F(QJNodeTextTest, AFailedExportShowsThePlainCharactersAndLogsOncePerRender)
{
    auto node = textOnPage(QStringLiteral("plain <text>"));
    // The exporter now fails each export. Each render falls back to the characters and adds one
    // log line, so the count goes from 1 to 2.
    factory->exporter->fail = true;
    QJLogCapture log;
    EXPECT_EQ(node->innerPreview(), QStringLiteral("plain <text>"));
    EXPECT_EQ(log.lines().filter(QStringLiteral("StyledText export failed.")).size(), 1);
    EXPECT_EQ(node->innerHTML(), QStringLiteral("plain <text>"));
    EXPECT_EQ(log.lines().filter(QStringLiteral("StyledText export failed.")).size(), 2);
}

TEST_F(QJNodeTextTest, GantryFilterAppliesToThePreviewOnly)
{
    const QString text = QStringLiteral("@import((abcd@import((");
    // The size check keeps the literal at exactly the 22 characters written.
    ASSERT_EQ(text.size(), 22);
    QJStyledText bold(text, {{QJStyledText::fontAttribute, QStringLiteral("Bold")}});
    // In both occurrences the "@" of "@import((" becomes "&#64;". The result stays one run, and
    // the input text is left as it was.
    const QJStyledText filtered = QJNodeText::gantryFilter(bold);
    EXPECT_EQ(filtered.string(), QStringLiteral("&#64;import((abcd&#64;import(("));
    EXPECT_EQ(filtered.runs().size(), 1u);
    EXPECT_EQ(bold.string(), text);

    auto node = textOnPage(QStringLiteral("x @import((y"));
    node->innerPreview();
    node->innerHTML();
    ASSERT_EQ(calls().size(), 2);
    // Only the preview export gets the filtered text. The published export gets the text as
    // written.
    EXPECT_EQ(calls()[0].text, QStringLiteral("x &#64;import((y"));
    EXPECT_EQ(calls()[1].text, QStringLiteral("x @import((y"));
}

TEST_F(QJNodeTextTest, PublishedMarkupTable)
{
    // The rows show these rules. With no encoding, a font size other than 100 wraps the markup in
    // a div with the inner id, and an empty encoding acts the same. Any non-empty encoding drops
    // that div. "HTML" escapes and lowercase "html" does not. "php" escapes quotes and
    // backslashes, "HTMLAttribute" escapes both quote kinds, and "XML" drops control characters.
    // "file" replaces "/" and ":" with "_" in the whole markup, so "</b>" becomes "<_b>".
    const struct
    {
        const char *encode; // nullptr: none
        int fontSize;
        bool comments, indents, linebreaks;
        const char *text;
        const char *markup;
    } cases[] = {
        {nullptr, 100, false, false, false, "x<y", "<b>x<y</b>"},
        {nullptr, 120, false, false, false, "x<y", "<div id='cairns_in_7_p1'><b>x<y</b></div>"},
        {"", 120, false, false, false, "x<y", "<div id='cairns_in_7_p1'><b>x<y</b></div>"},
        {"HTML", 120, false, false, false, "x<y", "&lt;b&gt;x&lt;y&lt;/b&gt;"},
        {"html", 100, false, false, false, "x<y", "<b>x<y</b>"},
        {"html", 120, false, false, false, "x<y", "<b>x<y</b>"},
        {"php", 100, false, false, false, "it's \\", "<b>it\\'s \\\\</b>"},
        {"HTMLAttribute", 100, false, false, false, "\"'", "&lt;b&gt;&quot;&#39;&lt;/b&gt;"},
        {"XML", 100, false, false, false, "a\x01z", "&lt;b&gt;az&lt;/b&gt;"},
        {"file", 100, false, false, false, "a/b:c", "<b>a_b_c<_b>"},
        {nullptr, 100, true, false, false, "t", "<!-- Styled Text Content 7 --><b>t</b><!-- Styled Text Content 7 -->"},
        {nullptr, 100, true, true, true, "t",
         "\n  <!-- Styled Text Content 7 -->\n    <b>t</b>\n  <!-- Styled Text Content 7 -->\n\n"},
        {nullptr, 120, false, true, true, "t", "    <div id='cairns_in_7_p1'><b>t</b></div>\n"},
        {nullptr, 100, false, false, true, "t", "<b>t</b>\n"},
    };
    for (const auto &c : cases) {
        // The settings object lives for one case and sets the comment, indent and line-break
        // options for it.
        TextMarkupSettings settings(c.comments, c.indents, c.linebreaks);
        auto node = textOnPage(QString::fromUtf8(c.text));
        node->setEncode(c.encode ? QString::fromUtf8(c.encode) : QString());
        node->setFontSize(c.fontSize);
        // The "  " prefix is the indent: indented rows put it before the comments and twice before
        // the content.
        EXPECT_EQ(node->contentHTMLWithPrefix(QStringLiteral("  "), page), QString::fromUtf8(c.markup))
            << (c.encode ? c.encode : "(none)") << " " << c.markup;
    }
    // The markup stores the page it is written for.
    auto node = textOnPage();
    auto other = std::make_shared<TextPage>();
    // Writing markup for another page makes that page the element's plugin.
    node->contentHTMLWithPrefix(QString(), other);
    EXPECT_EQ(node->plugin(), other);
}

TEST_F(QJNodeTextTest, PreviewMarkup)
{
    auto node = textOnPage(QStringLiteral("<script>s</script>"));
    // The outer and middle divs are built from the element's own out style and class, so the test
    // fixes only the inner div.
    const QString head = "<div class='out' id='cairns_out_7_p1' uid='U1' style='" + node->outStyleForPublish(false)
                         + "' ><div class='" + node->mezClass() + "' id='slice_mez_7_p1' uid='U1' >";
    EXPECT_TRUE(node->mezClass().endsWith(QStringLiteral(" node")));
    // The inner div carries the inner id and a minimum size. The exported markup is passed through
    // the preview filter, so the script tag doesn't reach the preview.
    EXPECT_EQ(node->previewHTML(),
              head + "<div tag='node' uid='U1' id='cairns_in_7_p1' style=' min-height:20px;min-width:125px;' >"
                  + QJNode::filterPreview(QStringLiteral("<b><script>s</script></b>")) + "</div></div></div>");
    EXPECT_FALSE(node->previewHTML().contains(QStringLiteral("<script>")));
    // The inner cache keeps the exported markup before it is filtered.
    EXPECT_EQ(node->innerCache(), QStringLiteral("<b><script>s</script></b>"));

    node->setLineSpacingIndex(1);
    // The stored style is cleared by hand so the new line spacing is recomputed. It then appears
    // ahead of the minimum size in the style attribute.
    node->setInStyleStorage(QString());
    EXPECT_TRUE(node->previewHTML().contains(QStringLiteral("style='\tline-height: 2em;\n min-height:20px;")));

    // No text: the prompt, not cached.
    node->setAttributedText(QVariant());
    // With no text, the preview is the prompt, and the cache stays null so real text is exported
    // once it is set.
    node->flushInnerCache();
    EXPECT_EQ(node->innerPreview(), QStringLiteral("Click here to add content."));
    EXPECT_TRUE(node->innerCache().isNull());

    // An encoded preview is escaped before it is cached.
    node->setAttributedText(QVariant::fromValue(QJStyledText(QStringLiteral("q"))));
    node->setEncode(QStringLiteral("HTML"));
    // An "HTML" encoding also escapes the preview, as for published markup.
    EXPECT_EQ(node->innerPreview(), QStringLiteral("&lt;b&gt;q&lt;/b&gt;"));

    // Clouded and editing: the notice only.
    node->setClouded(true);
    node->setEditing(true);
    // When the element is clouded and being edited, the notice replaces both inner divs.
    EXPECT_EQ(node->previewHTML(),
              "<div class='out' id='cairns_out_7_p1' uid='U1' style='" + node->outStyleForPublish(false)
                  + "' ><h3 style='color:#aaa; text-align:center; margin:5px auto;'>Editing in Cairns Cloud<br>Click "
                    "Done when finished.</h3></div>");
    EXPECT_EQ(node->commentHTML(), QStringLiteral("<!-- Text Content from Cairns Cloud 7 -->"));
    EXPECT_EQ(node->tag(), QStringLiteral("content"));
    EXPECT_EQ(node->jsEach(), QString());
}

TEST_F(QJNodeTextTest, PropertyListFormAndBuildingFromIt)
{
    auto node = textOnPage(QStringLiteral("Body"));
    // A new element's form has only its type and its content.
    EXPECT_EQ(node->plistEncodedDictionary(),
              QVariantMap({{QStringLiteral("type"), QStringLiteral("%text%")},
                           {QStringLiteral("content"), QStringLiteral("Body")}}));

    node->setLineSpacingIndex(3);
    node->setLineHeight(150);
    node->setLetterSpacing(-1);
    node->setWordSpacing(2);
    node->setTextTransformIndex(1);
    node->setFontSize(90);
    node->setFontWeightIndex(0);
    node->setEncode(QStringLiteral(""));
    node->setWidth(50);
    const QVariantMap form = node->plistEncodedDictionary();
    // The form stores the set style fields under "default###" keys. An empty encoding is kept as
    // an empty string, not left out.
    EXPECT_EQ(form.size(), 10);
    EXPECT_EQ(form.value(QStringLiteral("default###lineHeight")), QVariant(150));
    EXPECT_EQ(form.value(QStringLiteral("default###fontWeightIndex")), QVariant(0));
    EXPECT_EQ(form.value(QStringLiteral("default###encode")), QVariant(QStringLiteral("")));

    auto built = QJNode::nodeWithSliceUid(QStringLiteral("%text%"));
    // Building from the slice uid and configuring from the form must give back the same form.
    built->configureWithDictionary(form, true);
    auto text = std::dynamic_pointer_cast<QJNodeText>(built);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->plistEncodedDictionary(), form);

    node->setAttributedText(QVariant());
    // A null text leaves the content key out of the form.
    EXPECT_FALSE(node->plistEncodedDictionary().contains(QStringLiteral("content")));

    // A template may hold styled content as an archive of the styled text.
    QJStyledText styled(QStringLiteral("bold link"));
    styled.addAttribute(QJStyledText::linkAttribute, QStringLiteral("https://example.com/"), 5, 4);
    QJKeyedArchiver coder;
    coder.encodeObject(QVariant::fromValue(styled), QStringLiteral("root"));
    const QByteArray archived = coder.finishEncoding();
    auto fromData = QJNode::make<QJNodeText>();
    // Archived bytes in "content" are unarchived as styled text, with the link kept.
    fromData->configureWithDictionary({{QStringLiteral("content"), archived}}, true);
    EXPECT_EQ(fromData->styledText(), styled);

    // Other data is refused and logged; the text stays.
    QJLogCapture log;
    // Bytes that are no archive, and an archive of a plain string, are both refused. Each adds a
    // "custom.content" log line and the text is kept.
    fromData->configureWithDictionary({{QStringLiteral("content"), QByteArray("not an archive")}}, true);
    QJKeyedArchiver other;
    other.encodeObject(QVariant(QStringLiteral("plain")), QStringLiteral("root"));
    fromData->configureWithDictionary({{QStringLiteral("content"), other.finishEncoding()}}, true);
    EXPECT_EQ(fromData->styledText(), styled);
    EXPECT_EQ(log.lines().filter(QStringLiteral("custom.content")).size(), 2);
}

// An object archived as a text element with exactly the given keys.
class RawText : public QJArchivedObject
{
public:
    explicit RawText(QList<std::pair<QString, QVariant>> keys) : m_keys(std::move(keys)) {}
    // The class chain names QJNodeText, so the reader decodes these keys as a text element.
    QStringList classChain() const override
    {
        return {QStringLiteral("QJNodeText"), QStringLiteral("QJNode"), QStringLiteral("NSObject")};
    }
    void encodeWithCoder(QJKeyedArchiver &coder) const override
    {
        // Only the given keys are written, in the given order, to stand for archives that lack the
        // newer keys.
        for (const auto &[key, value] : m_keys)
            coder.encodeObject(value, key);
    }
    // This object is only ever encoded here. Decoding builds the real text element.
    bool initWithCoder(QJKeyedUnarchiver &) override { return false; }

private:
    QList<std::pair<QString, QVariant>> m_keys;
};

// Returns null when the archive doesn't decode to a text element.
std::shared_ptr<QJNodeText> readText(const QList<std::pair<QString, QVariant>> &keys)
{
    QJKeyedArchiver coder;
    coder.encodeObject(std::make_shared<RawText>(keys), QStringLiteral("node"));
    return std::dynamic_pointer_cast<QJNodeText>(QJNode::nodeWithArchivedData(coder.finishEncoding()));
}

TEST_F(QJNodeTextTest, ArchiveKeysInOrderAndRoundTrip)
{
    auto node = textOnPage(QStringLiteral("Styled"));
    QJStyledText styled(QStringLiteral("Styled"));
    styled.addAttribute(QJStyledText::underlineAttribute, 1, 0, 3);
    node->setAttributedText(QVariant::fromValue(styled));
    node->setLineSpacingIndex(3);
    node->setLineHeight(175);
    node->setLetterSpacing(-3);
    node->setWordSpacing(4);
    node->setTextTransformIndex(2);
    node->setFontSize(80);
    node->setFontWeightIndex(3);
    node->setEncode(QStringLiteral("XML"));
    node->setClouded(true);
    node->setContentURLString(QStringLiteral("https://cloud.example/items/9"));
    node->setCachedContentString(QStringLiteral("<p>cached</p>"));

    const QByteArray data = QJNode::archivedDataWithNode(node);
    // The last eleven keys must be these, in this order. The text key must be present somewhere
    // before them.
    const QStringList keys = storedNodeKeys(data);
    const QStringList tail = {"lineSpacingIndex", "lineHeight", "letterSpacing", "wordSpacing", "textTransformIndex",
                              "fontSize", "fontWeightIndex", "encode", "enableCloud", "contentURLString",
                              "cachedContentString"};
    ASSERT_GE(keys.size(), tail.size());
    EXPECT_EQ(keys.mid(keys.size() - tail.size()), tail);
    EXPECT_TRUE(keys.contains(QStringLiteral("text")));

    // Reading back restores the styled runs, the style fields, the encoding and the cloud fields.
    auto back = std::dynamic_pointer_cast<QJNodeText>(QJNode::nodeWithArchivedData(data));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->styledText(), styled);
    EXPECT_EQ(back->lineHeight(), 175);
    EXPECT_EQ(back->letterSpacing(), -3);
    EXPECT_EQ(back->fontWeightIndex(), 3);
    EXPECT_EQ(back->encode(), QStringLiteral("XML"));
    EXPECT_TRUE(back->isClouded());
    EXPECT_EQ(back->contentURLString(), QStringLiteral("https://cloud.example/items/9"));
    EXPECT_EQ(back->cachedContentString(), QStringLiteral("<p>cached</p>"));

    // Unset strings are not written.
    auto plain = textOnPage();
    const QStringList plainKeys = storedNodeKeys(QJNode::archivedDataWithNode(plain));
    EXPECT_FALSE(plainKeys.contains(QStringLiteral("encode")));
    EXPECT_FALSE(plainKeys.contains(QStringLiteral("contentURLString")));
    EXPECT_EQ(plainKeys.last(), QStringLiteral("enableCloud"));
}

// The raw HTML element shares the text element's keys but keeps its own class,
// so its markup never comes back as styled text.
TEST_F(QJNodeTextTest, HtmlElementArchivesAsItsOwnClass)
{
    auto html = QJNode::make<QJNodeHTML>();
    html->setAttributedText(QVariant::fromValue(QJStyledText(QStringLiteral("<b>raw</b>"))));
    // The round trip must give back a QJNodeHTML, not a substitute, with its markup kept as raw
    // characters.
    const auto back = QJNode::nodeWithArchivedData(QJNode::archivedDataWithNode(html));
    ASSERT_TRUE(std::dynamic_pointer_cast<QJNodeHTML>(back));
    EXPECT_FALSE(back->isSubstitute());
    EXPECT_EQ(std::static_pointer_cast<QJNodeText>(back)->styledText(), QJStyledText(QStringLiteral("<b>raw</b>")));
}

TEST_F(QJNodeTextTest, OlderArchivesReadWithTheConstructorsDefaults)
{
    // An archive with only a uid and text takes the constructor's defaults for every other field.
    auto old = readText({{QStringLiteral("uid"), QStringLiteral("old")},
                         {QStringLiteral("text"), QStringLiteral("Plain old text")}});
    ASSERT_TRUE(old);
    EXPECT_EQ(old->styledText(), QJStyledText(QStringLiteral("Plain old text")));
    EXPECT_EQ(old->lineSpacingIndex(), 0);
    EXPECT_EQ(old->lineHeight(), 100);
    EXPECT_EQ(old->fontSize(), 100);
    EXPECT_EQ(old->fontWeightIndex(), 1);
    EXPECT_TRUE(old->encode().isNull());
    EXPECT_FALSE(old->isClouded());
    EXPECT_TRUE(old->contentURLString().isNull());

    // No text: none, not the default text; numbers of another kind keep the default.
    auto bare = readText({{QStringLiteral("fontSize"), QStringLiteral("big")},
                          {QStringLiteral("lineHeight"), 150.0},
                          {QStringLiteral("enableCloud"), true}});
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->styledText());
    EXPECT_EQ(bare->fontSize(), 100);
    EXPECT_EQ(bare->lineHeight(), 150);
    EXPECT_TRUE(bare->isClouded());
}

TEST_F(QJNodeTextTest, StyleKeysDropTheCssCacheAndRefreshOnlyWhenChanged)
{
    // Linked properties, to see that the style keys are not broadcast.
    auto storePage = std::make_shared<StorePage>();
    // The element is moved to a page with a store and linked to global properties "g", so any
    // broadcast would show up in that store.
    auto node = textOnPage();
    node->setPlugin(storePage);
    node->setGlobalProperties(true);
    node->setGlobalPropertiesId(QStringLiteral("g"));

    const struct
    {
        const char *key;
        QVariant value;
        bool changes;
    } cases[] = {
        {"lineHeight", 100, false}, {"lineHeight", 150, true},      {"fontSize", QStringLiteral("120"), true},
        {"fontWeightIndex", 1, false}, {"encode", QStringLiteral("HTML"), true}, {"wordSpacing", 0, false},
    };
    for (const auto &c : cases) {
        // Each case starts from a known stored style and inner cache. Advancing the scheduler by 1
        // lets the previous case's timer run, so the pending count below belongs to this case.
        node->setInStyleStorage(QStringLiteral("cached"));
        node->setInnerCache(QStringLiteral("inner"));
        scheduler->advance(1);
        node->setValueForKeyPath(c.value, QString::fromLatin1(c.key));
        // A style key drops the stored style even when its value doesn't change. The inner cache
        // and a refresh timer react only to a real change, such as "120" as a string converted to
        // font size 120.
        EXPECT_TRUE(node->inStyleStorage().isNull()) << c.key;
        EXPECT_EQ(node->innerCache().isNull(), c.changes) << c.key;
        EXPECT_EQ(scheduler->pendingTimerCount() > 0, c.changes) << c.key;
    }
    EXPECT_EQ(node->lineHeight(), 150);
    EXPECT_EQ(node->fontSize(), 120);
    EXPECT_EQ(node->encode(), QStringLiteral("HTML"));
    // Nothing was written under gid "g", so style keys don't reach the linked properties.
    EXPECT_TRUE(storePage->store->propertiesForGid(QStringLiteral("g")).isEmpty());

    // Other keys take the base path; "enableCloud" is refused there after its effects.
    node->setValueForKeyPath(40, QStringLiteral("width"));
    EXPECT_EQ(node->width(), 40);
    QJLogCapture log;
    // enableCloud is logged as refused by the base setter.
    node->setValueForKeyPath(true, QStringLiteral("enableCloud"));
    EXPECT_TRUE(log.contains(QStringLiteral("enableCloud")));
    // inStyleStorage reads as null through the key path, and setting it there leaves the storage
    // null.
    EXPECT_TRUE(node->valueForKeyPath(QStringLiteral("inStyleStorage")).isNull());
    node->setValueForKeyPath(QStringLiteral("x"), QStringLiteral("inStyleStorage"));
    EXPECT_TRUE(node->inStyleStorage().isNull());
}

TEST_F(QJNodeTextTest, GlobalContentIsPulledBeforeLinkingAndAfterANewGid)
{
    auto storePage = std::make_shared<StorePage>();
    const auto store = storePage->store;
    // Gids A and B hold styled text, and C holds a plain string.
    store->setContent(QVariant::fromValue(QJStyledText(QStringLiteral("shared one"))), QStringLiteral("A"));
    store->setContent(QVariant::fromValue(QJStyledText(QStringLiteral("shared two"))), QStringLiteral("B"));
    store->setContent(QStringLiteral("not styled"), QStringLiteral("C"));

    auto node = QJNode::make<QJNodeText>();
    node->setPlugin(storePage);
    node->setGlobalContentId(QStringLiteral("A"));
    // Turning global content on pulls the content for the current gid A.
    node->setValueForKeyPath(true, QStringLiteral("globalContent"));
    EXPECT_TRUE(node->globalContent());
    EXPECT_EQ(node->styledText(), QJStyledText(QStringLiteral("shared one")));

    // A new gid pulls its content at once while global content is on.
    node->setValueForKeyPath(QStringLiteral("B"), QStringLiteral("globalContentId"));
    EXPECT_EQ(node->styledText(), QJStyledText(QStringLiteral("shared two")));

    // Content that is no styled text is ignored and logged.
    QJLogCapture log;
    // Gid C's content is not styled text, so it is logged and the text from B stays.
    node->setValueForKeyPath(QStringLiteral("C"), QStringLiteral("globalContentId"));
    EXPECT_EQ(node->styledText(), QJStyledText(QStringLiteral("shared two")));
    EXPECT_TRUE(log.contains(QStringLiteral("no styled text")));

    // Without global content, a new gid pulls nothing.
    auto unlinked = QJNode::make<QJNodeText>();
    unlinked->setPlugin(storePage);
    // With global content off, a new gid leaves the default lorem text in place.
    unlinked->setValueForKeyPath(QStringLiteral("A"), QStringLiteral("globalContentId"));
    EXPECT_EQ(unlinked->styledText(), QJNodeText::attributedLorem());
}

} // namespace
