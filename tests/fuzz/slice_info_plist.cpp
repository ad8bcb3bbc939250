/*
 * Writes each input as Contents/Info.plist of one bundle folder, builds a QJSlice from it and
 * calls its getters, leaving their results unchecked. A run fails only through a crash or a
 * sanitizer report. The bundle and its resource files are made once, on first use of the static,
 * and persist across runs, so only Info.plist changes from one input to the next. Log messages are
 * swallowed so that reading errors cost no output.
 */
#include "kit/QJSlice.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

// Takes any number of results and ignores them: every getter runs.
template <typename... Values>
void use(const Values &...)
{
}

// One bundle folder for the whole run, with a few resources that definitions
// may name, so that the template and icon getters reach real files.
struct FuzzBundle {
    // Removed with its contents when the static bundle is destroyed at exit.
    QTemporaryDir folder;
    QString path;

    FuzzBundle()
    {
        path = folder.path() + QLatin1String("/Fuzz.cairn");
        QDir().mkpath(path + QLatin1String("/Contents/Resources/sub"));
        // Pairs of resource path under Contents/Resources and file contents; "sub/b.js" needs the
        // sub folder made above.
        const char *files[][2] = {{"a.html", "<a>%id%</a>"}, {"a.css", "a{}"}, {"sub/b.js", "b()"},
                                  {"i@58.png", "png"}, {"i@50.png", "png"}, {"cairn.dat", "data"}};
        for (const auto &file : files) {
            QFile out(path + QLatin1String("/Contents/Resources/") + QLatin1String(file[0]));
            // A file that cannot be created is left out, and the getters then find it missing.
            if (out.open(QIODevice::WriteOnly))
                out.write(file[1]);
        }
    }
};

void ignoreMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

// The bytes become Contents/Info.plist of a bundle, then every getter reads it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzBundle bundle;
    // The handler is installed once, by the static's initializer on the first run.
    static const bool quiet = (qInstallMessageHandler(ignoreMessages), true);
    (void)quiet;
    {
        // Scoped so the file is closed and flushed before QJSlice reads it.
        QFile info(bundle.path + QLatin1String("/Contents/Info.plist"));
        // Truncate drops any longer contents left by the previous input.
        if (!info.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        info.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const std::shared_ptr<QJSlice> slice = QJSlice::initWithPath(bundle.path);
    // A bundle the slice refuses ends the run here.
    if (!slice)
        return 0;
    // Each key goes through every typed getter, so most calls meet a value of a kind they did not
    // ask for.
    const QStringList textKeys{"CFBundleIdentifier", "title", "icon", "templateFile", "templates", "assets"};
    for (const QString &key : textKeys) {
        slice->stringValueForKey(key);
        slice->intValueForKey(key, 3);
        slice->boolValueForKey(key, true);
        slice->filePathWithKey(key);
        slice->listValueForKey(key);
    }
    use(slice->uid(), slice->version(), slice->buildNumber(), slice->feedURL(), slice->title(), slice->subtitle(),
        slice->type(), slice->group(), slice->helpURL(), slice->infoURL(), slice->hidden(), slice->minAPIVersion(),
        slice->maxAPIVersion(), slice->usable(), slice->isUserCairn(), slice->isTemplate(), slice->isMedia(),
        slice->imageUID(), slice->javascriptLib(), slice->javascriptClosure(), slice->requiresPhp(),
        slice->requiresPhpSession(), slice->requiresPhpBuffer(), slice->properties(), slice->cairns(),
        slice->media(), slice->images(), slice->uninstallable(), slice->userData(), slice->resourcePath(),
        slice->assets(), slice->siteAssets(), slice->description(), slice->templateText(), slice->css(),
        slice->php(), slice->javascript(), slice->htmlEach(), slice->cssEach(), slice->jsEach(), slice->phpEach(),
        slice->htmlPage(), slice->cssPage(), slice->jsPage(), slice->phpPage(), slice->htmlSite(),
        slice->cssSite(), slice->jsSite(), slice->phpSite(), slice->filesEach(), slice->filesPage(),
        slice->filesSite(), slice->imagePath(), slice->imagePath58(), slice->imagePath50(), slice->image50());
    // Five types by three scopes: fifteen calls.
    for (const char *type : {"html", "css", "js", "php", "file"}) {
        for (const char *scope : {"each", "page", "site"})
            slice->contentArrayForType(QLatin1String(type), QLatin1String(scope));
    }
    // Comparing the slice with itself and copying it walk the whole parsed definition.
    slice->isEqual(*slice);
    slice->copy();
    return 0;
}
