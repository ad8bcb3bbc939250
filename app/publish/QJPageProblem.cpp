#include "publish/QJPageProblem.h"

#include "QJClosestName.h"

#include <QDir>
#include <QJsonArray>

namespace {

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// ‘ (did you mean "x"?)’ when a candidate is near, else nothing.
QString suggestion(const QString &name, const QStringList &candidates)
{
    const QString closest = QJClosestName::closest(name, candidates);
    return closest.isNull() ? QString() : QStringLiteral(" (did you mean %1?)").arg(quoted(closest));
}

// The child as the user knows it, and where it may go instead.
std::pair<QString, QString> childAndAdvice(const QString &child)
{
    static const QHash<QString, QString> kinds = {
        {QStringLiteral("text"), QStringLiteral("a text element")},
        {QStringLiteral("html"), QStringLiteral("an HTML element")},
        {QStringLiteral("image"), QStringLiteral("an image element")},
        {QStringLiteral("slice"), QStringLiteral("a container")},
        {QStringLiteral("cloud"), QStringLiteral("a cloud element")},
        {QStringLiteral("cloudImage"), QStringLiteral("a cloud image element")},
    };
    const auto kind = kinds.constFind(child);
    if (kind != kinds.cend())
        return {*kind, QStringLiteral("move it to a block that takes %1, or remove it").arg(*kind)};
    if (child.isEmpty())
        return {QStringLiteral("an element of no known kind"), QStringLiteral("remove it")};
    return {QStringLiteral("the block ") + quoted(child), QStringLiteral("move it into a container, or remove it")};
}

} // namespace

QJPageProblem QJPageProblem::fromJson(const QJsonObject &object)
{
    static const QHash<QString, Kind> kinds = {{QStringLiteral("missingBlockType"), Kind::MissingBlockType},
                                               {QStringLiteral("undefinedKey"), Kind::UndefinedKey},
                                               {QStringLiteral("childWithoutPlace"), Kind::ChildWithoutPlace},
                                               {QStringLiteral("unpublishedImage"), Kind::UnpublishedImage},
                                               {QStringLiteral("refusedFile"), Kind::RefusedFile}};
    QJPageProblem problem;
    problem.kind = kinds.value(object.value(QStringLiteral("kind")).toString(), Kind::Log);
    problem.text = object.value(QStringLiteral("text")).toString();
    problem.blockUid = object.value(QStringLiteral("uid")).toString();
    problem.blockTitle = object.value(QStringLiteral("block")).toString();
    problem.key = object.value(QStringLiteral("key")).toString();
    problem.child = object.value(QStringLiteral("child")).toString();
    problem.position = object.value(QStringLiteral("position")).toInteger(-1);
    problem.file = object.value(QStringLiteral("file")).toString();
    problem.bundle = object.value(QStringLiteral("bundle")).toString();
    for (const QJsonValue &candidate : object.value(QStringLiteral("candidates")).toArray())
        problem.candidates << candidate.toString();
    return problem;
}

QString QJPageProblem::pageName(const QJPageDescription &page)
{
    return page.title.isEmpty() ? QStringLiteral("page (id %1)").arg(page.id)
                                : QStringLiteral("page %1 (id %2)").arg(quoted(page.title), page.id);
}

QString QJPageProblem::line(const QJPageDescription &page, const QStringList &libraries) const
{
    const QString pageFile = page.templatePath.isEmpty() ? QStringLiteral("the page file")
                                                     : QDir::toNativeSeparators(page.templatePath);
    const QString block = blockTitle.isEmpty()
                              ? QStringLiteral("block %1").arg(quoted(blockUid))
                              : QStringLiteral("block %1 (%2)").arg(quoted(blockTitle), blockUid);
    const QString where = pageName(page) + QStringLiteral(", ") + block;
    switch (kind) {
    case Kind::MissingBlockType: {
        const QString closest = QJClosestName::closest(blockUid, candidates);
        return QStringLiteral("%1: no block type %2 in the library folders searched (%3)%4; correct the \"type\" in "
                              "%5 or add the block's bundle to a library folder")
            .arg(pageName(page), quoted(blockUid),
                 libraries.isEmpty() ? QStringLiteral("none given") : libraries.join(QStringLiteral(", ")),
                 closest.isNull() ? QString() : QStringLiteral("; the closest is ") + quoted(closest), pageFile);
    }
    case Kind::UndefinedKey:
        return QStringLiteral("%1: the key %2 in %3 is no property of the block%4 and is ignored; correct or "
                              "remove it")
            .arg(where, quoted(key), pageFile, suggestion(key, candidates));
    case Kind::ChildWithoutPlace: {
        const auto [name, advice] = childAndAdvice(child);
        return QStringLiteral("%1: item %2 of its \"cairns\" list in %3, %4, has no place in the block's template "
                              "and is not published; %5")
            .arg(where)
            .arg(position + 1)
            .arg(pageFile, name, advice);
    }
    case Kind::UnpublishedImage:
        return QStringLiteral("%1: the picture of %2 is left out: publishing makes no pictures yet")
            .arg(where, quoted(key));
    case Kind::RefusedFile:
        return QStringLiteral("%1: the block bundle %2 names the file %3, which is not inside its Contents/Resources "
                              "folder; the file is left out (correct the block)")
            .arg(pageName(page), QDir::toNativeSeparators(bundle), quoted(file));
    case Kind::Log:
        break;
    }
    return pageName(page) + QStringLiteral(": ") + text;
}
