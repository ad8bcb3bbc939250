/*
 * Covers how a slice reads its bundle definition and how it lives as a cached object. Text keys
 * answer null or a default when they are absent or hold another kind. Integer and boolean keys
 * accept numbers, booleans and text, and refuse other kinds with a log line that names the key. A
 * definition that is missing, malformed or replaced through setInfoDict is read again at its next
 * use, so the later values win. Slices are cached per exact path until reload, compare equal by
 * identifier, can be copied without asking the install queue, and call their needs-update
 * observers only when the value changes.
 */
#include "QJFreshSlice.h"
#include "QJTestBundle.h"

#include "foundation/QJLog.h"
#include "kit/update/QJInstallQueue.h"
#include "kit/QJSlice.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(QJSlice, AbsentKeysGiveTheirDefaults)
{
    QJTestBundle bundles;
    const auto slice = sliceFor(bundles.write(QStringLiteral("Plain Block"), {}));
    ASSERT_TRUE(slice);
    QJLogCapture log;
    // With no "title" key, the title comes from the bundle folder's name.
    EXPECT_EQ(slice->title(), QStringLiteral("Plain Block"));
    // The default subtitle is a single space, not empty. Only the "userCairn" type gets another
    // subtitle, as the type cases below show.
    EXPECT_EQ(slice->subtitle(), QStringLiteral(" "));
    EXPECT_EQ(slice->type(), QStringLiteral("cairn"));
    EXPECT_TRUE(slice->uid().isNull());
    EXPECT_TRUE(slice->version().isNull());
    EXPECT_TRUE(slice->feedURL().isNull());
    EXPECT_TRUE(slice->group().isNull());
    EXPECT_FALSE(slice->hidden());
    EXPECT_EQ(slice->minAPIVersion(), 0);
    // The API range defaults to 0 through 9999. usable holds with a minimum of 0, since the
    // reading cases below show a slice is usable for any minimum below 7.
    EXPECT_EQ(slice->maxAPIVersion(), 9999);
    EXPECT_TRUE(slice->usable());
    EXPECT_TRUE(slice->javascriptClosure());
    EXPECT_FALSE(slice->requiresPhp());
    // properties answers none when there is no customItems list, and assets answers none when
    // there is no "assets" key.
    EXPECT_FALSE(slice->properties());
    EXPECT_TRUE(slice->images().isEmpty());
    EXPECT_FALSE(slice->assets());
    // The description joins "Slice", the title, the identifier and a number, with "(null)" written
    // for a missing identifier.
    EXPECT_EQ(slice->description(), QStringLiteral("Slice:Plain Block:(null):0"));
    // Streaming the captured lines into the failure message shows what was logged if the check
    // fails.
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
}

TEST(QJSlice, ReadsEveryKeyOfTheTable)
{
    QJTestBundle bundles;
    // feedURLKey is a constant of the class, so this table does not depend on how that key is
    // spelled.
    const QVariantMap info{
        {"CFBundleIdentifier", "org.example.block"}, {"CFBundleShortVersionString", "1.2"},
        {"CFBundleVersion", "12"}, {QJSlice::feedURLKey, "https://example.org/feed.xml"},
        {"title", "Block"}, {"subtitle", "Sub"}, {"type", "userCairn"}, {"group", "10###Layout"},
        {"helpURL", "https://example.org/help"}, {"infoURL", "https://example.org/info"},
        {"hidden", true}, {"javascriptLib", "jQuery"}, {"javascriptClosure", false},
        {"requiresPhp", true}, {"requiresPhpSession", QStringLiteral("YES")}, {"requiresPhpBuffer", 1},
        {"customItems", QVariantList{QVariantMap{{"id", "x"}}}}, {"images", QVariantList{"a.png", 3, "b.jpg"}},
    };
    const auto slice = sliceFor(bundles.write(QStringLiteral("b"), info));
    EXPECT_EQ(slice->uid(), QStringLiteral("org.example.block"));
    // imageUID matches uid when an identifier is set.
    EXPECT_EQ(slice->imageUID(), slice->uid());
    EXPECT_EQ(slice->version(), QStringLiteral("1.2"));
    EXPECT_EQ(slice->buildNumber(), QStringLiteral("12"));
    EXPECT_EQ(slice->feedURL(), QStringLiteral("https://example.org/feed.xml"));
    EXPECT_EQ(slice->title(), QStringLiteral("Block"));
    EXPECT_EQ(slice->subtitle(), QStringLiteral("Sub"));
    EXPECT_TRUE(slice->isUserCairn());
    EXPECT_FALSE(slice->isTemplate());
    EXPECT_EQ(slice->group(), QStringLiteral("10###Layout"));
    EXPECT_EQ(slice->helpURL(), QStringLiteral("https://example.org/help"));
    EXPECT_EQ(slice->infoURL(), QStringLiteral("https://example.org/info"));
    EXPECT_TRUE(slice->hidden());
    EXPECT_EQ(slice->javascriptLib(), QStringLiteral("jQuery"));
    EXPECT_FALSE(slice->javascriptClosure());
    EXPECT_TRUE(slice->requiresPhp());
    // The text "YES" and the integer 1 both read as true for these boolean keys.
    EXPECT_TRUE(slice->requiresPhpSession());
    EXPECT_TRUE(slice->requiresPhpBuffer());
    ASSERT_TRUE(slice->properties());
    EXPECT_EQ(slice->properties()->size(), 1);
    // The integer in the images list is dropped, and only the strings remain, in their order.
    EXPECT_EQ(slice->images(), (QStringList{"a.png", "b.jpg"}));
    EXPECT_EQ(slice->description(), QStringLiteral("Slice:Block:org.example.block:0"));
}

TEST(QJSlice, SubtitleAndTypeFollowTheType)
{
    QJTestBundle bundles;
    // Each case pairs a type with its expected subtitle and the expected answers of the three type
    // checks.
    struct Case { const char *type; const char *subtitle; bool user, templ, media; };
    const Case cases[] = {
        {"userCairn", "User Cairn", true, false, false},
        {"template", " ", false, true, false},
        {"media", " ", false, false, true},
        {"somethingElse", " ", false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        const auto slice = sliceFor(bundles.write(QLatin1String(c.type), {{"type", c.type}}));
        EXPECT_EQ(slice->type(), QLatin1String(c.type));
        EXPECT_EQ(slice->subtitle(), QLatin1String(c.subtitle));
        EXPECT_EQ(slice->isUserCairn(), c.user);
        EXPECT_EQ(slice->isTemplate(), c.templ);
        EXPECT_EQ(slice->isMedia(), c.media);
    }
}

// One value is written under both minAPIVersion and hidden. Each row gives the expected integer
// reading, the expected boolean reading and whether both reads log.
struct ReadingCase {
    const char *what;
    QVariant value;
    int minAPIVersion;
    bool hidden;
    bool logs;
};

// Both readers over every kind, through the XML and the binary form.
TEST(QJSlice, IntegerAndBooleanKeysReadNumbersTextAndRefuseOtherKinds)
{
    // 6.9 reads as 6, and 1 << 40 is clamped to the largest int. Booleans read as 1 or 0. Text
    // reads as its leading number after spaces, or 0 when it has none, while hidden is true for
    // "YES", "true" and " 8 blocks" and false for "no". Lists and dictionaries read as 0 or false
    // and log.
    const ReadingCase cases[] = {
        {"six", qint64(6), 6, true, false},
        {"seven", qint64(7), 7, true, false},
        {"negative", qint64(-5), -5, true, false},
        {"huge", qint64(1) << 40, std::numeric_limits<int>::max(), true, false},
        {"real", 6.9, 6, true, false},
        {"boolean true", true, 1, true, false},
        {"boolean false", false, 0, false, false},
        {"text YES", QStringLiteral("YES"), 0, true, false},
        {"text true", QStringLiteral("true"), 0, true, false},
        {"text no", QStringLiteral("no"), 0, false, false},
        {"text number", QStringLiteral(" 8 blocks"), 8, true, false},
        {"list", QVariantList{1}, 0, false, true},
        {"dictionary", QVariantMap{{"a", 1}}, 0, false, true},
    };
    QJTestBundle bundles;
    // Each row is written in both formats, because each encoding hands the readers different kinds
    // for the same value.
    for (const auto format : {QJPropertyList::Format::Xml, QJPropertyList::Format::Binary}) {
        for (const ReadingCase &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (format == QJPropertyList::Format::Xml ? " xml" : " binary"));
            const auto slice = sliceFor(
                bundles.write(QStringLiteral("r"), {{"minAPIVersion", c.value}, {"hidden", c.value}}, {}, format));
            QJLogCapture log;
            EXPECT_EQ(slice->minAPIVersion(), c.minAPIVersion);
            // In every row, usable holds exactly when the minimum is below 7, so 6 is usable and 7
            // is not.
            EXPECT_EQ(slice->usable(), c.minAPIVersion < 7);
            EXPECT_EQ(slice->hidden(), c.hidden);
            // The minAPIVersion message ends with the bundle path. The hidden check looks only for
            // the key part.
            EXPECT_EQ(log.contains(QStringLiteral("Error reading int from plist (key=minAPIVersion): ") + slice->path()),
                      c.logs);
            EXPECT_EQ(log.contains(QStringLiteral("Error reading int from plist (key=hidden): ")), c.logs);
        }
    }
}

TEST(QJSlice, BinaryDefinitionKeepsBooleansApartFromNumbers)
{
    QJTestBundle bundles;
    const auto slice = sliceFor(bundles.write(QStringLiteral("bin"),
                                              {{"minAPIVersion", qint64(-2)}, {"maxAPIVersion", 1}, {"hidden", true}},
                                              {}, QJPropertyList::Format::Binary));
    // The binary form keeps true as a boolean and 1 as a number, so hidden and maxAPIVersion come
    // back as distinct kinds.
    EXPECT_EQ(slice->infoValueForKey(QStringLiteral("hidden")).typeId(), QMetaType::Bool);
    EXPECT_NE(slice->infoValueForKey(QStringLiteral("maxAPIVersion")).typeId(), QMetaType::Bool);
    // A negative minimum is read as it stands and leaves the slice usable.
    EXPECT_EQ(slice->minAPIVersion(), -2);
    EXPECT_TRUE(slice->usable());
    EXPECT_EQ(slice->maxAPIVersion(), 1);
}

TEST(QJSlice, TextKeyHoldingAnotherKindCountsAsAbsent)
{
    QJTestBundle bundles;
    // Each text key holds another kind: title a number, type a list and the identifier a boolean.
    const auto slice = sliceFor(bundles.write(QStringLiteral("Named By Folder"),
                                              {{"title", 5}, {"type", QVariantList{}}, {"CFBundleIdentifier", true}}));
    QJLogCapture log;
    // The wrong kind counts as absent, so title falls back to the folder name and type to "cairn".
    EXPECT_EQ(slice->title(), QStringLiteral("Named By Folder"));
    EXPECT_EQ(slice->type(), QStringLiteral("cairn"));
    EXPECT_TRUE(slice->uid().isNull());
    // The log names the key, and for title it also names the bundle path.
    EXPECT_TRUE(log.contains(QStringLiteral("Plist error (key=title): ") + slice->path()));
    EXPECT_TRUE(log.contains(QStringLiteral("Plist error (key=CFBundleIdentifier): ")));
}

// What nodes read of their type again and again is read once from each
// definition: a new definition answers its own values, and a value of the
// wrong kind logs at every read as it did at the first.
TEST(QJSlice, ValuesOfANewDefinitionReplaceTheOnesReadBefore)
{
    QJTestBundle bundles;
    const QVariantList first{QVariantMap{{"id", "title"}, {"type", "input"}}};
    const auto slice = sliceFor(bundles.write(QStringLiteral("Changing"),
                                              {{"CFBundleIdentifier", "org.example.first"},
                                               {"javascriptLib", "jQuery"},
                                               {"requiresPhp", true},
                                               {"customItems", first}}));
    EXPECT_EQ(slice->uid(), QStringLiteral("org.example.first"));
    // elementClass is derived from the identifier: "org.example.first" becomes
    // "org_example_first_cairn".
    EXPECT_EQ(slice->elementClass(), QStringLiteral("org_example_first_cairn"));
    EXPECT_EQ(slice->javascriptLib(), QStringLiteral("jQuery"));
    EXPECT_TRUE(slice->requiresPhp());
    EXPECT_EQ(slice->properties(), first);

    const QVariantList second{QVariantMap{{"id", "tint"}, {"type", "color"}}};
    // Starting from the current definition, every value read above is given a new answer: a new
    // identifier and custom items, the library key removed, and requiresPhp turned into a list.
    QVariantMap info = *slice->info();
    info.insert(QStringLiteral("CFBundleIdentifier"), QStringLiteral("org.example.second"));
    info.insert(QStringLiteral("customItems"), second);
    info.remove(QStringLiteral("javascriptLib"));
    info.insert(QStringLiteral("requiresPhp"), QVariantList{});
    slice->setInfoDict(info);
    EXPECT_EQ(slice->uid(), QStringLiteral("org.example.second"));
    EXPECT_EQ(slice->elementClass(), QStringLiteral("org_example_second_cairn"));
    // The removed key answers null, not the value read from the first definition.
    EXPECT_TRUE(slice->javascriptLib().isNull());
    EXPECT_EQ(slice->properties(), second);
    // Each pass opens its own capture, so each pass must log separately for its check to hold.
    for (int read = 0; read < 2; ++read) {
        QJLogCapture log;
        EXPECT_FALSE(slice->requiresPhp());
        EXPECT_TRUE(log.contains(QStringLiteral("Error reading int from plist (key=requiresPhp): "))) << read;
    }
}

TEST(QJSlice, PathThatIsNoBundleStillAnswersDefaults)
{
    QJTestBundle bundles;
    // Nothing exists at this path.
    const QString missing = bundles.folder() + QLatin1String("/Missing.cairn");
    QJLogCapture log;
    const auto slice = sliceFor(missing);
    ASSERT_TRUE(slice);
    EXPECT_FALSE(slice->hasBundle());
    // The title is the folder name without its extension: "Missing.cairn" gives "Missing".
    EXPECT_EQ(slice->title(), QStringLiteral("Missing"));
    EXPECT_EQ(slice->type(), QStringLiteral("cairn"));
    EXPECT_TRUE(slice->usable());
    // Without a bundle there is no resources folder, so resourcePath, userData and filePathForFile
    // answer null. The defaults still come, and nothing is logged.
    EXPECT_TRUE(slice->resourcePath().isNull());
    EXPECT_TRUE(slice->userData().isNull());
    EXPECT_TRUE(slice->filePathForFile(QStringLiteral("a.html")).isNull());
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();

    // A file is no bundle either.
    QJTestBundle::writeFile(bundles.folder() + QLatin1String("/file.cairn"), "x");
    EXPECT_FALSE(sliceFor(bundles.folder() + QLatin1String("/file.cairn"))->hasBundle());

    // An empty path gives no slice, whether through the cache lookup or through the initializer.
    EXPECT_FALSE(QJSlice::sliceWithPath(QString()));
    EXPECT_FALSE(QJSlice::initWithPath(QString()));
}

TEST(QJSlice, MalformedDefinitionLogsOnceAndIsReadAgainAtEachUse)
{
    // A well-formed property list whose root is an array, not a dictionary.
    const QByteArray array = QJPropertyList::write(QVariantList{1, 2}, QJPropertyList::Format::Xml);
    // Three kinds of bad definition: text that is no property list, data that starts with the
    // binary header but is broken, and an array root. Each is read as having no definition, but it
    // logs.
    for (const QByteArray &bad : {QByteArray("not a property list"), QByteArray("bplist00\xff\xff", 10), array}) {
        SCOPED_TRACE(bad.left(12).toStdString());
        QJTestBundle bundles;
        const QString path = bundles.writeRaw(QStringLiteral("Broken"), bad);
        const auto slice = sliceFor(path);
        // Four reads follow, each going back to the definition, yet the malformed message is
        // expected exactly once in this capture.
        QJLogCapture log;
        EXPECT_EQ(slice->title(), QStringLiteral("Broken"));
        EXPECT_EQ(slice->type(), QStringLiteral("cairn"));
        EXPECT_TRUE(slice->uid().isNull());
        EXPECT_FALSE(slice->info());
        EXPECT_EQ(log.lines().filter(QStringLiteral("Initializing cairn failed, malformed plist: ") + path).size(), 1);

        // Mended on disk: the same definition reads it at its next use.
        QJTestBundle::writeFile(path + QLatin1String("/Contents/Info.plist"),
                                QJPropertyList::write(QVariantMap{{"title", "Mended"}}, QJPropertyList::Format::Xml));
        EXPECT_EQ(slice->title(), QStringLiteral("Mended"));
    }
}

TEST(QJSlice, MissingDefinitionIsSilentAndReadAgain)
{
    QJTestBundle bundles;
    // Writing empty raw data leaves the bundle without a readable definition. That case is silent
    // and reads as defaults.
    const QString path = bundles.writeRaw(QStringLiteral("Later"), QByteArray());
    const auto slice = sliceFor(path);
    QJLogCapture log;
    EXPECT_FALSE(slice->info());
    EXPECT_EQ(slice->title(), QStringLiteral("Later"));
    EXPECT_TRUE(log.lines().isEmpty());
    QJTestBundle::writeFile(path + QLatin1String("/Contents/Info.plist"),
                            QJPropertyList::write(QVariantMap{{"title", "Now"}}, QJPropertyList::Format::Binary));
    // The definition appears later in binary form and is picked up at the next read.
    EXPECT_EQ(slice->title(), QStringLiteral("Now"));
}

TEST(QJSlice, EqualityIsByUid)
{
    QJTestBundle bundles;
    const auto a = sliceFor(bundles.write(QStringLiteral("a"), {{"CFBundleIdentifier", "same"}}));
    const auto b = QJSlice::sliceWithPath(bundles.write(QStringLiteral("b"), {{"CFBundleIdentifier", "same"}}));
    const auto c = QJSlice::sliceWithPath(bundles.write(QStringLiteral("c"), {{"CFBundleIdentifier", "other"}}));
    const auto none = QJSlice::sliceWithPath(bundles.write(QStringLiteral("d"), {}));
    // Equality compares identifiers only, so two different folders with the same identifier are
    // equal.
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_FALSE(a->isEqual(*c));
    // A slice without an identifier is not even equal to itself.
    EXPECT_FALSE(none->isEqual(*none));
    EXPECT_FALSE(none->isEqual(*a));
}

TEST(QJSlice, CacheAnswersOneObjectPerPathUntilReload)
{
    QJTestBundle bundles;
    const QString path = bundles.write(QStringLiteral("cached"), {{"CFBundleIdentifier", "x"}});
    const auto first = sliceFor(path);
    // Asking again for the same path answers the very same object.
    EXPECT_EQ(QJSlice::sliceWithPath(path), first);
    QJSlice::reload();
    const auto second = QJSlice::sliceWithPath(path);
    // After reload, the same path gives a separate object that is still equal by identifier.
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->isEqual(*first));
    // The exact text is the key.
    EXPECT_NE(QJSlice::sliceWithPath(path + QLatin1Char('/')), second);
}

TEST(QJSlice, CopyOpensTheSamePathWithoutTheQueue)
{
    QJTestBundle bundles;
    const QString path = bundles.write(QStringLiteral("copied"), {{"CFBundleIdentifier", "queued"},
                                                                  {"templates", QVariantList{QVariantMap{
                                                                       {"type", "html"}, {"fileName", "a.html"}}}}},
                                       {{"a.html", "<p>"}});
    // The queue reader names this slice's identifier, so the original reports that it needs an
    // update.
    QJInstallQueue::setReader([] { return QStringList{QStringLiteral("queued")}; });
    const auto original = sliceFor(path);
    // The copy is taken while the reader is still set. Its needsUpdate is still false, which shows
    // that copying does not ask the queue.
    const auto copy = original->copy();
    QJInstallQueue::setReader(nullptr);
    EXPECT_TRUE(original->needsUpdate());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->path(), path);
    EXPECT_FALSE(copy->needsUpdate());
    EXPECT_TRUE(copy->hasBundle());
    EXPECT_EQ(copy->htmlEach(), QStringLiteral("<p>"));
    // The description of the queued original ends in 1, where slices not named by the queue end in
    // 0.
    EXPECT_EQ(original->description(), QStringLiteral("Slice:copied:queued:1"));
}

TEST(QJSlice, NeedsUpdateObserversHearEachChangeUntilRemoved)
{
    QJTestBundle bundles;
    const auto slice = sliceFor(bundles.write(QStringLiteral("o"), {}));
    QList<bool> heard;
    // The returned token is what removeNeedsUpdateObserver takes to stop the calls.
    const auto token = slice->addNeedsUpdateObserver([&heard](bool value) { heard << value; });
    slice->setNeedsUpdate(true);
    // Setting the same value a second time calls no observer, so true is heard only once.
    slice->setNeedsUpdate(true);
    slice->setNeedsUpdate(false);
    slice->removeNeedsUpdateObserver(token);
    // After removal, this change reaches no observer.
    slice->setNeedsUpdate(true);
    EXPECT_EQ(heard, (QList<bool>{true, false}));
}

TEST(QJSlice, UserDataIsTheCairnDatResource)
{
    QJTestBundle bundles;
    const auto withData = sliceFor(bundles.write(QStringLiteral("u"), {{"type", "userCairn"}}, {{"cairn.dat", "bytes"}}));
    // The user data is the raw bytes of "cairn.dat" in the bundle's resources.
    EXPECT_EQ(withData->userData(), QByteArray("bytes"));
    const auto without = QJSlice::sliceWithPath(bundles.write(QStringLiteral("v"), {}));
    // Without that file, userData is null, not an empty array.
    EXPECT_TRUE(without->userData().isNull());
    // No user library folder yet: nothing is uninstallable.
    EXPECT_FALSE(withData->uninstallable());
}

} // namespace
