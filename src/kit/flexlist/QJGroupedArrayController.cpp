/*
 * Decides which group an item's group value places it in, or whether it is hidden, and orders
 * titles without regard to case for the lists' sort orders.
 */
#include "kit/flexlist/QJGroupedArrayController.h"

std::optional<QJGroupPlacement> QJGroupPlacement::forGroup(const QVariant &group, const QString &defaultGroupName)
{
    if (group.typeId() != QMetaType::QString || group.toString().isNull())
        return QJGroupPlacement{defaultGroupName, false};
    const QString text = group.toString();
    const QStringList pieces = text.split(QStringLiteral("###"));
    // For "x###Docs###y" the pieces are x, Docs and y, so the title is Docs, marked as default;
    // text without "###" is its own title.
    QJGroupPlacement placement = pieces.size() >= 2 ? QJGroupPlacement{pieces.at(1), true}
                                                    : QJGroupPlacement{text, false};
    if (placement.title == QLatin1String("hidden") || placement.title == QLatin1String("Hidden"))
        return std::nullopt;
    return placement;
}

int titleSort(const QString &titleA, const QString &titleB)
{
    const QString untitled = QStringLiteral("Untitled");
    // A null title and "untitled" compare as equal, so both sort together.
    const int order = QString::compare(titleA.isNull() ? untitled : titleA, titleB.isNull() ? untitled : titleB,
                                       Qt::CaseInsensitive);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}
