#include "kit/library/QJMediaSlice.h"

#include "foundation/NSString.h"

std::shared_ptr<QJMediaSlice> QJMediaSlice::mediaSliceWithPath(const QString &path, const QString &group)
{
    if (path.isEmpty())
        return nullptr;
    return std::make_shared<QJMediaSlice>(Key{}, path, group);
}

// A file is no bundle, so none is opened and every definition value is none.
QJMediaSlice::QJMediaSlice(Key, const QString &path, const QString &group) : QJSlice(path), m_mediaGroup(group) {}

QString QJMediaSlice::title() const
{
    return NSString::lastPathComponent(path());
}

QString QJMediaSlice::subtitle() const
{
    // A dimension text and a file-size text, both empty.
    return QStringLiteral("%1   %2").arg(QString(""), QString(""));
}

QString QJMediaSlice::group() const
{
    return m_mediaGroup.isNull() ? QStringLiteral("Images") : m_mediaGroup;
}
