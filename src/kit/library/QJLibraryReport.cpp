/*
 * Builds terminal text about the library list and single blocks. listReport walks the list's flex
 * groups and can then add the arranged items that no group showed, matching them by pointer.
 * showReport appends library facts to a block report. It uses sourceOf, which matches a bundle
 * path against the framework, user and added library folders by path prefix.
 */
#include "kit/library/QJLibraryReport.h"

#include "foundation/NSString.h"
#include "kit/QJBlockReport.h"
#include "kit/QJSlice.h"
#include "kit/library/LibController.h"

#include <QSet>
#include <QTextStream>

namespace {

const QString none = QStringLiteral("(none)");

// Only a null string becomes "(none)"; an empty but non-null value prints as empty.
QString orNone(const QString &text)
{
    return text.isNull() ? none : text;
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("YES") : QStringLiteral("NO");
}

QString itemLine(const QJSlice &item, bool withPaths)
{
    QStringList flags;
    if (item.hidden())
        flags << QStringLiteral("hidden");
    // "removable": a user-library block that uninstall may move to the trash.
    if (item.uninstallable())
        flags << QStringLiteral("removable");
    if (item.needsUpdate())
        flags << QStringLiteral("needs update");
    // Gives, for example, `  uid  "Title"  1.2 (34)  [hidden, needs update]`, followed by the path
    // when asked.
    QString line = QStringLiteral("  %1  \"%2\"  %3 (%4)")
                       .arg(orNone(item.uid()), item.title(), orNone(item.version()), orNone(item.buildNumber()));
    if (!flags.isEmpty())
        line += QStringLiteral("  [") + flags.join(QStringLiteral(", ")) + QLatin1Char(']');
    if (withPaths)
        line += QStringLiteral("  ") + item.path();
    return line + QLatin1Char('\n');
}

bool isInside(const QString &folder, const QString &path)
{
    // The added slash keeps "/lib/Blocks2/x" from matching the folder "/lib/Blocks"; an empty
    // folder matches nothing.
    return !folder.isEmpty() && path.startsWith(folder + QLatin1Char('/'));
}

} // namespace

QString QJLibraryReport::listReport(LibController &list, bool withHidden, bool withPaths)
{
    QString text;
    // Items are told apart by pointer identity, so the hidden pass lists each arranged item that
    // no group holds.
    QSet<const QJSlice *> shown;
    for (const auto &group : list.flexGroups()) {
        text += group->title + QLatin1Char('\n');
        for (const auto &item : group->items) {
            text += itemLine(*item, withPaths);
            shown.insert(item.get());
        }
    }
    if (withHidden) {
        QString hidden;
        for (const auto &item : list.arrangedObjects()) {
            if (!shown.contains(item.get()))
                hidden += itemLine(*item, withPaths);
        }
        if (!hidden.isEmpty())
            text += QStringLiteral("(hidden)\n") + hidden;
    }
    return text;
}

QString QJLibraryReport::sourceOf(const QString &bundlePath)
{
    const QString path = NSString::stringByStandardizingPath(bundlePath);
    // Only the bundle path and the framework folder are standardized here; the user and added
    // folders are compared as LibController returns them. The first folder that matches wins, with
    // the framework folder checked first.
    const QStringList folders = QStringList{NSString::stringByStandardizingPath(LibController::frameworkLibraryPath()),
                                            LibController::libPath()}
                                + LibController::extraFolders();
    for (const QString &folder : folders) {
        if (isInside(folder, path))
            return folder;
    }
    return QString();
}

QString QJLibraryReport::showReport(const std::shared_ptr<QJSlice> &slice)
{
    QString text = QJBlockReport::reportForSlice(*slice, false);
    const QVariant key = slice->infoValueForKey(QStringLiteral("SUPublicEDKey"));
    QTextStream out(&text);
    out << "Library:\n"
        << "  library folder: " << orNone(sourceOf(slice->path())) << '\n'
        << "  removable: " << yesNo(slice->uninstallable()) << '\n'
        << "  feed address: " << orNone(slice->feedURL()) << '\n'
        << "  key declared: " << yesNo(key.typeId() == QMetaType::QString && !key.toString().isEmpty()) << '\n'
        << "  needs update: " << yesNo(slice->needsUpdate()) << '\n';
    // Flushes so that the stream's buffered text is in `text` before it is returned.
    out.flush();
    return text;
}
