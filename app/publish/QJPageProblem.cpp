/*
 * Turns a problem the framework found into one line for the user. line picks a sentence for each
 * problem kind and fills it from the problem's fields, the page description and the library
 * folders. Most kinds open with a location phrase naming the page, then the block and the element.
 * Missing block types, refused bundle files and every other kind name only the page. Suggested
 * names come from QJClosestName over the problem's candidates.
 */
#include "publish/QJPageProblem.h"

#include "QJClosestName.h"

#include <QDir>

namespace {

// Adds double quotes only; quote characters inside the text are left as they are.
QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// An element kind as the user knows it, with its article: "an image element".
QString elementName(const QString &kind)
{
    static const QHash<QString, QString> kinds = {
        {QStringLiteral("text"), QStringLiteral("a text element")},
        {QStringLiteral("html"), QStringLiteral("an HTML element")},
        {QStringLiteral("image"), QStringLiteral("an image element")},
        {QStringLiteral("slice"), QStringLiteral("a container")},
        {QStringLiteral("cloud"), QStringLiteral("a cloud element")},
        {QStringLiteral("cloudImage"), QStringLiteral("a cloud image element")},
    };
    // An unknown or empty kind gives an empty string, and callers test for that to fall back to
    // other wording.
    return kinds.value(kind);
}

// The child as the user knows it, and where it may go instead.
std::pair<QString, QString> childAndAdvice(const QString &child)
{
    // Three cases. A known element kind such as "image" gives "an image element", with advice to
    // move it to a block that takes an image element. An empty child gives "an element of no known
    // kind". Any other text is taken as a block uid: "com.x.gallery" becomes the block
    // "com.x.gallery".
    if (const QString element = elementName(child); !element.isEmpty())
        return {element, QStringLiteral("move it to a block that takes %1, or remove it").arg(element)};
    if (child.isEmpty())
        return {QStringLiteral("an element of no known kind"), QStringLiteral("remove it")};
    return {QStringLiteral("the block ") + quoted(child), QStringLiteral("move it into a container, or remove it")};
}

} // namespace

QString QJPageProblem::pageName(const QJPageDescription &page)
{
    return pageName(page.id, page.title);
}

QString QJPageProblem::pageName(const QString &id, const QString &title)
{
    // The title is quoted and the id is not; with an empty title, the title part is dropped rather
    // than shown as empty quotes.
    return title.isEmpty() ? QStringLiteral("page (id %1)").arg(id)
                           : QStringLiteral("page %1 (id %2)").arg(quoted(title), id);
}

QString QJPageProblem::line(const QJPageDescription &page, const QStringList &libraries) const
{
    // Without a template path, lines say "the page file"; a given path is shown with the
    // platform's separators.
    const QString pageFile =
        page.templatePath.isEmpty() ? QStringLiteral("the page file") : QDir::toNativeSeparators(page.templatePath);
    // The page, the block, and the element in it the problem is about.
    QString where = pageName(page);
    // A known block title leads, with the uid in parentheses; without a title, the uid alone is
    // quoted. Example: page "Home" (id 1), block "Gallery" (com.x.gallery).
    if (!blockUid.isEmpty())
        where += blockTitle.isEmpty() ? QStringLiteral(", block %1").arg(quoted(blockUid))
                                      : QStringLiteral(", block %1 (%2)").arg(quoted(blockTitle), blockUid);
    // "an image element" alone, or "its image element" after its block.
    if (const QString name = elementName(element); !name.isEmpty())
        where += blockUid.isEmpty() ? QStringLiteral(", ") + name
                                    : QStringLiteral(", its ") + name.section(QLatin1Char(' '), 1);
    // A block type found in a bundle that could not be read. file is the unreadable file inside
    // bundle, and value is the reason it could not be read.
    if (kind == Kind::MissingBlockType && !bundle.isEmpty())
        return QStringLiteral("%1: the block type %2 is in the block bundle %3, whose file %4 cannot be read: %5; "
                              "repair or replace the bundle")
            .arg(pageName(page), quoted(blockUid), QDir::toNativeSeparators(bundle), QDir::toNativeSeparators(file),
                 value);
    if (kind == Kind::MissingBlockType) {
        // When QJClosestName offers no name, closest is null and no "the closest is" clause is
        // added; an empty libraries list reads "none given".
        const QString closest = QJClosestName::closest(blockUid, candidates);
        return QStringLiteral("%1: no block type %2 in the library folders searched (%3)%4; correct the \"type\" in "
                              "%5 or add the block's bundle to a library folder")
            .arg(pageName(page), quoted(blockUid),
                 libraries.isEmpty() ? QStringLiteral("none given") : libraries.join(QStringLiteral(", ")),
                 closest.isNull() ? QString() : QStringLiteral("; the closest is ") + quoted(closest), pageFile);
    }
    if (kind == Kind::UndefinedKey)
        return QStringLiteral("%1: the key %2 in %3 is no property of the block%4 and is ignored; correct or "
                              "remove it")
            .arg(where, quoted(key), pageFile, QJClosestName::suggestion(key, candidates));
    if (kind == Kind::ChildWithoutPlace) {
        const auto [name, advice] = childAndAdvice(child);
        // position counts from zero and is shown counting from one, so position 0 reads "item 1";
        // it gets its own arg call because it is a number.
        return QStringLiteral("%1: item %2 of its \"cairns\" list in %3, %4, has no place in the block's template "
                              "and is not published; %5")
            .arg(where)
            .arg(position + 1)
            .arg(pageFile, name, advice);
    }
    // value goes in as given, unquoted, while the key is quoted.
    if (kind == Kind::RefusedValue)
        return QStringLiteral("%1: the value %2 for %3 in %4 is refused: no such value; correct or remove it")
            .arg(where, value, quoted(key), pageFile);
    if (kind == Kind::UndefinedField) {
        // The candidates are field names; the suggestion is written as the
        // key was, after its "###".
        const qsizetype separator = key.lastIndexOf(QLatin1String("###"));
        // Example: in key "style###colr" the last "###" starts at 5, so prefix is "style###" and
        // only "colr" is matched; a closest field "color" is suggested as "style###color". Without
        // "###" the prefix is empty and the whole key is matched.
        const QString prefix = separator < 0 ? QString() : key.left(separator + 3);
        const QString meant = QJClosestName::closest(key.mid(prefix.size()), candidates);
        return QStringLiteral("%1: the key %2 in %3 is refused: no such field%4; correct or remove it")
            .arg(where, quoted(key), pageFile,
                 meant.isNull() ? QString() : QStringLiteral(" (did you mean %1?)").arg(quoted(prefix + meant)));
    }
    // expected is the text telling what the property can take.
    if (kind == Kind::UnfitValue)
        return QStringLiteral("%1: the key %2 in %3 has the value %4, which the property cannot take (it takes %5); "
                              "its default is published in its place (correct the value or remove the key)")
            .arg(where, quoted(key), pageFile, value, expected);
    if (kind == Kind::RefusedPicture)
        return QStringLiteral("%1: the picture %2 given for %3 in %4 is refused: %5; it is not published (name a "
                              "picture by its path inside the site folder)")
            .arg(where, quoted(file), quoted(key), pageFile, value);
    if (kind == Kind::UnwrittenPicture)
        return QStringLiteral("%1: the picture for %2 could not be written; its value is published empty")
            .arg(where, quoted(key));
    // With no key, the cloud address belongs to the element itself and the page shows nothing in
    // its place; with a key, only that value is published empty.
    if (kind == Kind::CloudRead)
        return QStringLiteral("%1: the cloud address %2%3 could not be read: %4; %5")
            .arg(where, quoted(file), key.isEmpty() ? QString() : QStringLiteral(" given for ") + quoted(key), value,
                 key.isEmpty() ? QStringLiteral("the page shows nothing there") : QStringLiteral("the value is published empty"));
    // Names only the page and the bundle, not the location phrase.
    if (kind == Kind::RefusedFile)
        return QStringLiteral("%1: the block bundle %2 names the file %3, which is not inside its Contents/Resources "
                              "folder; the file is left out (correct the block)")
            .arg(pageName(page), QDir::toNativeSeparators(bundle), quoted(file));
    // Every other kind, Log among them, shows the framework's own text after the page name.
    return pageName(page) + QStringLiteral(": ") + text;
}
