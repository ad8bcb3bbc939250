#include "QJTemplateText.h"

bool QJTemplateText::replacingGrowsPast(QStringView text, QStringView target, qsizetype replacementLength,
                                        qsizetype cap)
{
    const qsizetype growth = replacementLength - target.size();
    if (growth <= 0 || target.isEmpty())
        return false;
    qsizetype length = text.size();
    qsizetype position = 0;
    while ((position = text.indexOf(target, position)) >= 0) {
        length += growth;
        if (length > cap)
            return true;
        position += target.size();
    }
    return false;
}
