/*
 * Loads every sample block bundle under the source tree's examples folder and checks it. use
 * accepts any number of results and discards them, which lets readEverything call every getter so
 * that any log line shows. sampleBundles walks the folder for *.cairn folders, nested ones
 * included, in sorted order. The tests check that each bundle loads without a log line and names
 * only files that exist. They check that one sample's binary property list equals its XML source.
 * They also check that the samples together cover every property type, encoding, group kind,
 * template type and scope, and slice type, and that particular samples hold particular values.
 */
#include "foundation/QJLog.h"
#include "foundation/QJPropertyList.h"
#include "kit/QJPropertyDefinition.h"
#include "kit/QJSlice.h"

#include <QDirIterator>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Takes any number of results and ignores them: every getter runs.
template <typename... Values>
void use(const Values &...)
{
}

QString samplesFolder()
{
    // If CAIRNS_SOURCE_DIR is unset, the path becomes "/examples/blocks" and no bundle is found,
    // so the count check fails.
    return qEnvironmentVariable("CAIRNS_SOURCE_DIR") + QLatin1String("/examples/blocks");
}

// Every bundle below the samples folder, nested ones included.
QStringList sampleBundles()
{
    QStringList bundles;
    // QDir::Dirs with the *.cairn filter matches bundle folders. Subdirectories also descends into
    // bundles, which is how a bundle nested inside another is found.
    QDirIterator it(samplesFolder(), {QStringLiteral("*.cairn")}, QDir::Dirs, QDirIterator::Subdirectories);
    while (it.hasNext())
        bundles << it.next();
    // Sorted so that bundles are visited, and failures reported, in the same order on every run.
    bundles.sort();
    return bundles;
}

std::shared_ptr<QJSlice> sample(const QString &name)
{
    // name is relative to the samples folder and may lead to a bundle nested inside another one.
    return QJSlice::sliceWithPath(samplesFolder() + QLatin1Char('/') + name);
}

// Asks every getter, so that any log line a sample causes shows.
void readEverything(const QJSlice &slice)
{
    use(slice.uid(), slice.version(), slice.buildNumber(), slice.feedURL(), slice.title(), slice.subtitle(),
        slice.group(), slice.helpURL(), slice.infoURL(), slice.hidden(), slice.usable(), slice.maxAPIVersion(),
        slice.javascriptLib(), slice.javascriptClosure(), slice.requiresPhp(), slice.requiresPhpSession(),
        slice.requiresPhpBuffer(), slice.properties(), slice.cairns(), slice.media(), slice.images(),
        slice.uninstallable(), slice.userData(), slice.assets(), slice.siteAssets(), slice.description(),
        slice.htmlEach(), slice.cssEach(), slice.jsEach(), slice.phpEach(), slice.htmlPage(), slice.cssPage(),
        slice.jsPage(), slice.phpPage(), slice.htmlSite(), slice.cssSite(), slice.jsSite(), slice.phpSite(),
        slice.filesEach(), slice.filesPage(), slice.filesSite(), slice.imagePath(), slice.image50());
}

TEST(QJSampleBlocks, EveryBundleLoadsWithoutALogLine)
{
    const QStringList bundles = sampleBundles();
    // Exactly eleven bundles, nested ones included, so adding or removing a sample means changing
    // this count.
    ASSERT_EQ(bundles.size(), 11);
    // reload so that slices cached by earlier tests are not reused.
    QJSlice::reload();
    for (const QString &path : bundles) {
        SCOPED_TRACE(path.toStdString());
        QJLogCapture log;
        const auto slice = QJSlice::sliceWithPath(path);
        ASSERT_TRUE(slice);
        EXPECT_TRUE(slice->hasBundle());
        ASSERT_TRUE(slice->info());
        EXPECT_FALSE(slice->uid().isEmpty());
        EXPECT_FALSE(slice->version().isEmpty());
        EXPECT_FALSE(slice->buildNumber().isEmpty());
        EXPECT_TRUE(slice->usable());
        EXPECT_FALSE(slice->imagePath58().isNull());
        EXPECT_FALSE(slice->imagePath50().isNull());
        // Called inside the log capture, so a line logged by any getter fails the check at the end
        // of the loop.
        readEverything(*slice);
        EXPECT_FALSE(slice->image50().isNull());
        // Every template entry names a file that is there.
        for (const QVariant &entry : slice->listValueForKey(QStringLiteral("templates")).value_or(QVariantList()))
            EXPECT_FALSE(slice->contentForDict(entry).isNull()) << entry.toMap().value("fileName").toString().toStdString();
        for (const QString &asset : slice->assets().value_or(QStringList()) + slice->siteAssets().value_or(QStringList()))
            EXPECT_TRUE(QFile::exists(asset)) << asset.toStdString();
        for (const QString &image : slice->images())
            EXPECT_FALSE(slice->filePathForFile(image).isNull()) << image.toStdString();
        for (const QVariant &item : slice->media().value_or(QVariantList())) {
            const QVariantMap media = item.toMap();
            // A media entry may spell the key fileName or filename. fileName wins when both are
            // present.
            EXPECT_FALSE(slice->filePathForFile(media.value("fileName", media.value("filename")).toString()).isNull());
        }
        EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
    }
}

TEST(QJSampleBlocks, BinaryDefinitionEqualsItsXmlSource)
{
    const QString binaryPath = samplesFolder() + QLatin1String("/Legacy Box.cairn/Contents/Info.plist");
    QFile binary(binaryPath);
    ASSERT_TRUE(binary.open(QIODevice::ReadOnly));
    // bplist00 is the header of a binary property list, which shows that this file really is
    // binary while its source is XML.
    EXPECT_TRUE(binary.readAll().startsWith("bplist00"));
    QString error;
    const QVariant source = QJPropertyList::readFile(samplesFolder() + QLatin1String("/src/Legacy Box.Info.plist.xml"), &error);
    ASSERT_TRUE(source.isValid()) << error.toStdString();
    // Both files are read into QVariant trees, which must be equal value for value.
    EXPECT_EQ(QJPropertyList::readFile(binaryPath), source);
}

// The coverage the samples' README claims, computed from the bundles.
TEST(QJSampleBlocks, TogetherTheyCoverTheBlockFormat)
{
    QJSlice::reload();
    QSet<QString> propertyTypes, encodings, groupKinds, defaultKinds, templateKinds, sliceTypes;
    QSet<QString> definitionKeys;
    // roundNo records a definition with round turned off. mathNested records a math definition
    // whose first argument is itself a map.
    bool roundNo = false, mathNested = false;
    for (const QString &path : sampleBundles()) {
        const auto slice = QJSlice::sliceWithPath(path);
        sliceTypes << slice->type();
        for (const QVariant &entry : slice->properties().value_or(QVariantList())) {
            const auto definition = QJPropertyDefinition::fromValue(entry);
            // Entries that do not make a definition are skipped.
            if (!definition)
                continue;
            propertyTypes << definition->type();
            encodings << definition->value("encode").toString();
            // Group kinds are stored as their number strings so they fit the same QSet<QString>
            // form as the other sets.
            groupKinds << QString::number(int(definition->groupKind()));
            for (const QString &key : definition->dictionary().keys())
                definitionKeys << key;
            if (definition->value("default").isValid())
                defaultKinds << QString::fromLatin1(definition->value("default").metaType().name());
            roundNo |= !definition->round();
            mathNested |= definition->kind() == QJPropertyDefinition::Kind::Math
                          && definition->argument1().typeId() == QMetaType::QVariantMap;
        }
        for (const QVariant &entry : slice->listValueForKey(QStringLiteral("templates")).value_or(QVariantList())) {
            const QVariantMap map = entry.toMap();
            // A template entry without a scope counts as each, so an entry with type html and no
            // scope is recorded as html/each.
            templateKinds << map.value("type").toString() + QLatin1Char('/') + map.value("scope", "each").toString();
        }
    }
    const QStringList allTypes{"slider", "number", "checkbox", "color", "input", "select", "image", "link",
                               "info", "divider", "math", "rest", "imageTransform"};
    for (const QString &type : allTypes)
        EXPECT_TRUE(propertyTypes.contains(type)) << type.toStdString();
    for (const char *encoding : {"php", "js", "file", "HTML", "HTMLAttribute", "XML"})
        EXPECT_TRUE(encodings.contains(QLatin1String(encoding))) << encoding;
    for (const auto kind : {QJPropertyDefinition::GroupKind::Default, QJPropertyDefinition::GroupKind::Hidden,
                            QJPropertyDefinition::GroupKind::BuiltIn, QJPropertyDefinition::GroupKind::Named})
        EXPECT_TRUE(groupKinds.contains(QString::number(int(kind))));
    for (const char *key : {"trueValue", "falseValue", "prefix", "items", "enable", "round", "units", "ticks", "snap",
                            "increment", "toolTip", "endpoint", "operator", "arg1", "arg2", "imageID"})
        EXPECT_TRUE(definitionKeys.contains(QLatin1String(key))) << key;
    for (const char *kind : {"QString", "qlonglong", "double", "bool"})
        EXPECT_TRUE(defaultKinds.contains(QLatin1String(kind))) << kind;
    EXPECT_TRUE(roundNo);
    EXPECT_TRUE(mathNested);
    // All fifteen type and scope pairs, five types by three scopes, must appear somewhere.
    for (const char *type : {"html", "css", "js", "php", "file"}) {
        for (const char *scope : {"each", "page", "site"}) {
            const QString kind = QLatin1String(type) + QLatin1Char('/') + QLatin1String(scope);
            EXPECT_TRUE(templateKinds.contains(kind)) << kind.toStdString();
        }
    }
    for (const char *type : {"cairn", "template", "media", "userCairn"})
        EXPECT_TRUE(sliceTypes.contains(QLatin1String(type))) << type;

    const auto legacy = sample(QStringLiteral("Legacy Box.cairn"));
    // The legacy sample has no templates list, yet its four each-scope texts are still found, and
    // its plain image path equals its 58 path.
    EXPECT_FALSE(legacy->listValueForKey(QStringLiteral("templates")));
    EXPECT_FALSE(legacy->htmlEach().isEmpty());
    EXPECT_FALSE(legacy->cssEach().isEmpty());
    EXPECT_FALSE(legacy->jsEach().isEmpty());
    EXPECT_FALSE(legacy->phpEach().isEmpty());
    EXPECT_EQ(legacy->imagePath58(), legacy->imagePath());

    const auto gallery = sample(QStringLiteral("Gallery.cairn"));
    EXPECT_EQ(gallery->javascriptLib(), QStringLiteral("jQuery"));
    EXPECT_FALSE(gallery->javascriptClosure());
    // assets() and siteAssets() return optionals, dereferenced here because Gallery names both.
    EXPECT_EQ(gallery->assets()->size(), 2);
    EXPECT_EQ(gallery->siteAssets()->size(), 1);

    const auto contact = sample(QStringLiteral("Contact Form.cairn"));
    EXPECT_TRUE(contact->requiresPhp() && contact->requiresPhpSession() && contact->requiresPhpBuffer());

    const auto headline = sample(QStringLiteral("Headline.cairn"));
    // No sample names an update feed: there is no server behind one, and the
    // editor checks a selected page's blocks for updates in the background.
    for (const char *bundle : {"Headline.cairn", "Columns.cairn", "Contact Form.cairn", "Gallery.cairn"})
        EXPECT_TRUE(sample(QLatin1String(bundle))->feedURL().isNull()) << bundle;
    EXPECT_TRUE(headline->imagePath58().endsWith(QLatin1String("Resources/icons/headline@58.png")));

    const auto nested = sample(QStringLiteral("Columns.cairn/Contents/Resources/Column.cairn"));
    EXPECT_TRUE(nested->hidden());

    const auto starter = sample(QStringLiteral("Starter Template.cairn"));
    ASSERT_TRUE(starter->isTemplate());
    // The template's cairns tree is written out as XML text so that uids and asset paths can be
    // found with a plain contains.
    const QByteArray tree = QJPropertyList::write(*starter->cairns(), QJPropertyList::Format::Xml);
    // The tree refers to its picture through %assetPath%, and that file must also be present in
    // the bundle.
    EXPECT_TRUE(tree.contains("%assetPath%/pictures/welcome.png"));
    EXPECT_FALSE(starter->filePathForFile(QStringLiteral("pictures/welcome.png")).isNull());
    for (const char *uid : {"org.example.cairns.headline", "org.example.cairns.columns", "org.example.cairns.contact"})
        EXPECT_TRUE(tree.contains(uid)) << uid;

    const auto media = sample(QStringLiteral("Stones Media.cairn"));
    EXPECT_TRUE(media->isMedia());
    EXPECT_EQ(media->media()->size(), 2);

    const auto note = sample(QStringLiteral("Saved Note.cairn"));
    EXPECT_TRUE(note->isUserCairn());
    EXPECT_EQ(note->subtitle(), QStringLiteral("User Cairn"));
    EXPECT_EQ(note->images(), QStringList{QStringLiteral("note-picture.png")});

    // The README names every top-level sample.
    QFile readme(samplesFolder() + QLatin1String("/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    for (const QString &path : sampleBundles()) {
        // The first path component below the samples folder. A nested bundle therefore counts
        // under its top-level bundle; for example, Column.cairn counts as Columns.cairn.
        const QString name = path.mid(samplesFolder().size() + 1).section(QLatin1Char('/'), 0, 0);
        EXPECT_TRUE(text.contains(QLatin1Char('`') + name + QLatin1Char('`'))) << name.toStdString();
    }
}

} // namespace
