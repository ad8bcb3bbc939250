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

// The element kinds as the user knows them.
QString childName(const QString &child)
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
        return *kind;
    return child.isEmpty() ? QStringLiteral("an element") : QStringLiteral("the block ") + quoted(child);
}

} // namespace

QJPageProblem QJPageProblem::fromJson(const QJsonObject &object)
{
    static const QHash<QString, Kind> kinds = {{QStringLiteral("missingBlockType"), Kind::MissingBlockType},
                                               {QStringLiteral("undefinedKey"), Kind::UndefinedKey},
                                               {QStringLiteral("childWithoutPlace"), Kind::ChildWithoutPlace},
                                               {QStringLiteral("unpublishedImage"), Kind::UnpublishedImage}};
    QJPageProblem problem;
    problem.kind = kinds.value(object.value(QStringLiteral("kind")).toString(), Kind::Log);
    problem.text = object.value(QStringLiteral("text")).toString();
    problem.blockUid = object.value(QStringLiteral("uid")).toString();
    problem.blockTitle = object.value(QStringLiteral("block")).toString();
    problem.key = object.value(QStringLiteral("key")).toString();
    problem.child = object.value(QStringLiteral("child")).toString();
    problem.position = object.value(QStringLiteral("position")).toInteger(-1);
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
    const QString file = page.templatePath.isEmpty() ? QStringLiteral("the page file")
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
                 closest.isNull() ? QString() : QStringLiteral("; the closest is ") + quoted(closest), file);
    }
    case Kind::UndefinedKey:
        return QStringLiteral("%1: the key %2 in %3 is no property of the block%4 and is ignored; correct or "
                              "remove it")
            .arg(where, quoted(key), file, suggestion(key, candidates));
    case Kind::ChildWithoutPlace:
        return QStringLiteral("%1: item %2 of its \"cairns\" list in %3, %4, has no place in the block's template "
                              "and is not published; move it to a block that takes %4, or remove it")
            .arg(where)
            .arg(position + 1)
            .arg(file, childName(child));
    case Kind::UnpublishedImage:
        return QStringLiteral("%1: the picture of %2 is left out: publishing makes no pictures yet").arg(where, quoted(key));
    case Kind::Log:
        break;
    }
    return pageName(page) + QStringLiteral(": ") + text;
}
