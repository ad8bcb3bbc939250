#pragma once

#include "kit/QJSlice.h"

// One picture file shown as an item of the media list. It has no bundle and no
// definition: its uid is its path, its title the file name, and its tile shows
// the picture itself. Made fresh for each list, never cached.
class QJMediaSlice : public QJSlice
{
    struct Key
    {
        explicit Key() = default;
    };

public:
    // `group` none: "Images".
    static std::shared_ptr<QJMediaSlice> mediaSliceWithPath(const QString &path, const QString &group);
    QJMediaSlice(Key, const QString &path, const QString &group);

    QString mediaGroup() const { return m_mediaGroup; }

    QString uid() const override { return path(); }
    QString title() const override;
    QString subtitle() const override;
    QString type() const override { return QStringLiteral("media"); }
    QString group() const override;
    QString imagePath() const override { return path(); }
    QString imagePath58() const override { return path(); }
    QString imagePath50() const override { return path(); }

private:
    const QString m_mediaGroup;
};
