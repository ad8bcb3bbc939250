#pragma once

#include "foundation/QJArchivedObject.h"

#include <QMetaType>
#include <QString>

// The host's link: an address, with the name and title the link panel shows and
// whether the address names a page of the same site. A plain value, stored as a
// property value through QVariant.
class RWLink
{
public:
    RWLink() = default;
    // A link made from an address carries that address as its name until a
    // name is set.
    static RWLink initWithHREF(const QString &href, bool internal);

    QString href() const { return m_href; }
    void setHref(const QString &href) { m_href = href; }
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    bool internal() const { return m_internal; }
    void setInternal(bool internal) { m_internal = internal; }
    // Keys a stored link held besides the four above (a link from another
    // host), kept so that writing it back loses nothing.
    const QJCarriedKeys &archivedExtraKeys() const { return m_archivedExtraKeys; }
    void setArchivedExtraKeys(QJCarriedKeys keys) { m_archivedExtraKeys = std::move(keys); }

    friend bool operator==(const RWLink &, const RWLink &) = default;

private:
    QString m_href;
    QString m_name;
    QString m_title;
    bool m_internal = false;
    QJCarriedKeys m_archivedExtraKeys;
};

Q_DECLARE_METATYPE(RWLink)
