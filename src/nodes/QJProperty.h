#pragma once

#include "nodes/QJNodeObservers.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

class QJNode;

// The plain fields of a property, read from its definition once:
// X(Type, name, Getter, Setter).
#define QJ_PROPERTY_FIELDS(X) \
    X(QString, uid, uid, setUid) \
    X(QString, title, title, setTitle) \
    X(QString, type, type, setType) \
    X(QString, group, group, setGroup) \
    X(int, min, min, setMin) \
    X(int, max, max, setMax) \
    X(int, ticks, ticks, setTicks) \
    X(bool, snap, snap, setSnap) \
    X(int, increment, increment, setIncrement) \
    X(QStringList, selectItems, selectItems, setSelectItems) \
    X(QVariantList, selectValues, selectValues, setSelectValues) \
    X(bool, round, round, setRound) \
    X(QString, units, units, setUnits) \
    X(QString, encode, encode, setEncode) \
    X(QString, tip, tip, setTip) \
    X(QVariant, arg1, arg1, setArg1) \
    X(QVariant, arg2, arg2, setArg2) \
    X(QString, operatorName, operatorName, setOperatorName) \
    X(QString, enableUid, enableUid, setEnableUid) \
    X(QVariant, enableValue, enableValue, setEnableValue) \
    X(QVariant, clearValue, clearValue, setClearValue) \
    X(QString, remoteURL, remoteURL, setRemoteURL)

// One property definition bound to the node the inspector shows: it reads the
// node's value at the definition's key path, writes the user's edits back with
// one undo record each, keeps "slider" and "number" values within their
// limits, follows the node's changes made elsewhere (undo, drops, global
// values), evaluates the enable condition and offers the texts the rows show.
// Rows bind to its change signals. A property never keeps its node alive: once
// the node is gone it reads none and writes nothing. Main thread only.
class QJProperty : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)
    Q_PROPERTY(int selectIndex READ selectIndex WRITE setSelectIndex NOTIFY selectIndexChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY derivedValuesChanged)
    Q_PROPERTY(QVariant linkName READ linkName NOTIFY derivedValuesChanged)
    Q_PROPERTY(QString linkURL READ linkURL NOTIFY derivedValuesChanged)

protected:
    struct Key
    {
        explicit Key() = default;
    };

public:
    explicit QJProperty(Key);
    ~QJProperty() override;

    // A property for the definition and the node; a missing definition gives a
    // bare property with no field set.
    static std::shared_ptr<QJProperty> propertyWithDictionary(const std::optional<QVariantMap> &dictionary,
                                                              const std::shared_ptr<QJNode> &node);

    // "" for none or ""; the text between the first and second "###" when the id
    // has one ("default###width" -> "width"); else "custom.<id>".
    static QString keyPathForString(const QString &identifier);
    QString valueKeyPath() const { return keyPathForString(m_uid); }

#define QJ_PROPERTY_DECLARE_ACCESSORS(Type, name, Getter, Setter) \
    Type Getter() const { return m_##name; } \
    void Setter(const Type &value) { m_##name = value; }
    QJ_PROPERTY_FIELDS(QJ_PROPERTY_DECLARE_ACCESSORS)
#undef QJ_PROPERTY_DECLARE_ACCESSORS

    std::shared_ptr<QJNode> node() const { return m_node.lock(); }

    // The value the row shows: the node's, or the clear value while the node
    // has none. None once the node is gone.
    QVariant value() const;
    // A user's edit. An equal value does nothing. None is replaced by the clear
    // value on the next pass of the main queue when there is one. A "slider" or
    // "number" value is held within min and max before anything is written.
    // The node's editor records the value before the edit ("<title> Change"),
    // once per edit: a gesture between beginEditing and endEditing (a slider
    // drag) is one edit however many values it writes.
    void setValue(const QVariant &value);
    void beginEditing();
    void endEditing();

    bool enabled() const { return m_enabled; }
    int selectIndex() const { return m_selectIndex; }
    // Below the number of values: that value; equal to it: the index itself as
    // an integer; past it or negative: the index only.
    void setSelectIndex(int index);

    // Derived texts: "" (or none for the URLs and the bookmark) when the value
    // is not of their kind.
    QString fileName() const;
    QString filePath() const;
    QVariant bookmark() const;
    QUrl imageURL() const;
    QVariant imageFileName() const;
    QVariant imageFilePath() const;
    QVariant linkName() const;
    QString linkURL() const;

signals:
    void valueChanged(const QVariant &value);
    void enabledChanged(bool enabled);
    void selectIndexChanged(int index);
    // fileName, filePath, linkName, linkURL and the image's name, path and URL;
    // the bookmark is not announced.
    void derivedValuesChanged();

protected:
    virtual void initWithDictionary(const std::optional<QVariantMap> &dictionary,
                                    const std::shared_ptr<QJNode> &node);

private:
    // The node's value at the key path, or the clear value in its place.
    QVariant shownValue(const QVariant &nodeValue) const;
    std::optional<QVariant> clampedValue(const QVariant &value) const;
    void queueClearValue();
    void queueLimitAnnouncement();
    void recordUndo(const std::shared_ptr<QJNode> &node);
    void followValue(const QVariant &nodeValue);
    void followEnable(const QVariant &nodeValue);
    bool enableHolds(const QVariant &nodeValue) const;
    void showValue(const QVariant &value);
    bool lostNode() const { return m_hadNode && m_node.expired(); }

#define QJ_PROPERTY_DECLARE_MEMBER(Type, name, Getter, Setter) Type m_##name{};
    QJ_PROPERTY_FIELDS(QJ_PROPERTY_DECLARE_MEMBER)
#undef QJ_PROPERTY_DECLARE_MEMBER

    std::weak_ptr<QJNode> m_node;
    bool m_hadNode = false;
    QVariant m_value;
    int m_selectIndex = 0;
    bool m_enabled = true;
    bool m_inGesture = false;
    bool m_gestureRecorded = false;
    bool m_limitAnnouncementQueued = false;
    QJNodeObservers::Token m_valueWatch;
    QJNodeObservers::Token m_enableWatch;
};
