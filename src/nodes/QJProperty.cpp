/*
 * Builds an inspector property's model from its definition dictionary and keeps it in step with
 * one node. initWithDictionary reads the definition, shows the node's value or the clear value,
 * and watches the value's key path and any enabling key path. setValue writes user edits to the
 * node, clamping numbers and recording undo once per gesture between beginEditing and endEditing.
 * It defers clearing and limit announcements to the main queue. followValue and followEnable carry
 * changes made on the node side back into the model. The node is held weakly, and once lostNode()
 * holds, value() answers none and setValue does nothing.
 */
#include "nodes/QJProperty.h"

#include "foundation/NSURL.h"
#include "foundation/QJScheduler.h"
#include "host/RWLink.h"
#include "kit/QJPreviewEditor.h"
#include "kit/QJPropertyDefinition.h"
#include "nodes/QJNode.h"
#include "nodes/QJNodeFieldTable.h"
#include "nodes/QJPagePlugin.h"

#include <QByteArray>
#include <QPointer>

namespace {

bool isURL(const QVariant &value)
{
    // Compares the exact stored type, so a string holding an address does not count as a URL.
    return value.metaType() == QMetaType::fromType<QUrl>();
}

// Bookmark data: the platform's persistent file references, held as bytes.
bool isBookmark(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<QByteArray>();
}

std::optional<RWLink> linkOf(const QVariant &value)
{
    if (value.metaType() != QMetaType::fromType<RWLink>())
        return std::nullopt;
    return value.value<RWLink>();
}

QString nonNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

QJProperty::QJProperty(Key) {}

QJProperty::~QJProperty() = default;

std::shared_ptr<QJProperty> QJProperty::propertyWithDictionary(const std::optional<QVariantMap> &dictionary,
                                                               const std::shared_ptr<QJNode> &node)
{
    auto property = std::make_shared<QJProperty>(Key{});
    property->initWithDictionary(dictionary, node);
    return property;
}

QString QJProperty::keyPathForString(const QString &identifier)
{
    return QJPropertyDefinition::keyPathForID(identifier);
}

void QJProperty::initWithDictionary(const std::optional<QVariantMap> &dictionary, const std::shared_ptr<QJNode> &node)
{
    // Without a dictionary it returns before m_node is set, so the property has no node.
    if (!dictionary)
        return;
    const QJPropertyDefinition definition(*dictionary);
    m_uid = definition.identifier();
    // Falls back to the node's nid only when the definition gives a null identifier. An empty
    // identifier is kept as it is.
    if (m_uid.isNull() && node)
        m_uid = node->nid();
    m_title = definition.title();
    m_type = definition.type();
    // The group is taken only when it is stored as a string. Any other type leaves it null.
    m_group = definition.value(QStringLiteral("group")).typeId() == QMetaType::QString
        ? definition.value(QStringLiteral("group")).toString()
        : QString();
    m_remoteURL = definition.remoteURL();
    m_min = definition.minimum();
    m_max = definition.maximum();
    m_ticks = definition.ticks();
    m_increment = definition.increment();
    m_snap = definition.snap();
    m_selectItems = definition.selectTitles();
    m_selectValues = definition.selectValues();
    m_round = definition.round();
    m_units = definition.units();
    m_encode = nonNull(definition.value(QStringLiteral("encode")).toString());
    m_tip = definition.toolTip();
    m_arg1 = definition.value(QStringLiteral("arg1"));
    m_arg2 = definition.value(QStringLiteral("arg2"));
    m_operatorName = definition.value(QStringLiteral("operator")).toString();

    const QString keyPath = valueKeyPath();
    const QVariant nodeValue = node && !keyPath.isEmpty() ? node->valueForKeyPath(keyPath) : QVariant();
    // An EmptyLink clear kind gives a link with an empty href as the clear value. Every other kind
    // takes the definition's clear value.
    m_clearValue = definition.clearKind() == QJPropertyDefinition::ClearKind::EmptyLink
        ? QVariant::fromValue(RWLink::initWithHREF(QStringLiteral(""), false))
        : definition.clearValue();
    // A clear value stands in for a missing one in the model only: the node
    // keeps no value until the user edits.
    m_value = shownValue(nodeValue);
    if (dictionary->contains(QStringLiteral("items"))) {
        // The select index is set only for a definition with "items" and a node value found among
        // the select values. Otherwise it keeps its initial value.
        const qsizetype index = m_selectValues.indexOf(nodeValue);
        if (nodeValue.isValid() && index >= 0)
            m_selectIndex = int(index);
    }

    if (dictionary->contains(QStringLiteral("enable"))) {
        m_enableUid = definition.enableKeyPath();
        m_enableValue = definition.enableValue();
        // The enabling watch and the initial enabled state are set only when there is both an
        // enabling key path and a node.
        if (!m_enableUid.isEmpty() && node) {
            m_enableWatch = node->observeValueForKeyPath(m_enableUid, [this](const QVariant &value) {
                followEnable(value);
            });
            m_enabled = enableHolds(node->valueForKeyPath(m_enableUid));
        }
    }
    // With no enabling key path the property is always enabled. Otherwise it keeps what
    // enableHolds answered, which is false when there is no node.
    m_enabled = m_enableUid.isEmpty() || m_enabled;
    if (!keyPath.isEmpty() && node)
        m_valueWatch = node->observeValueForKeyPath(keyPath, [this](const QVariant &value) { followValue(value); });
    m_node = node;
    // Records whether a node was given at all, apart from the weak pointer, which can expire
    // later.
    m_hadNode = node != nullptr;
}

QVariant QJProperty::shownValue(const QVariant &nodeValue) const
{
    // A missing node value shows the clear value. A node without the key and a clear value of 0
    // shows 0.
    return nodeValue.isValid() ? nodeValue : m_clearValue;
}

QVariant QJProperty::value() const
{
    return lostNode() ? QVariant() : m_value;
}

std::optional<QVariant> QJProperty::clampedValue(const QVariant &value) const
{
    if (m_type != QLatin1String("slider") && m_type != QLatin1String("number"))
        return std::nullopt;
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    // Text is refused even when it reads as a number, so "150" is never clamped.
    if (!isNumber || value.typeId() == QMetaType::QString)
        return std::nullopt;
    // With min 0 and max 100, a request of 150 yields 100. An in-range value yields none, meaning
    // no clamp took place.
    if (number < m_min)
        return QVariant(m_min);
    if (number > m_max)
        return QVariant(m_max);
    return std::nullopt;
}

void QJProperty::setValue(const QVariant &requested)
{
    if (lostNode())
        return;
    const std::optional<QVariant> limit = clampedValue(requested);
    const QVariant value = limit.value_or(requested);
    // A value equal to the one shown changes nothing and announces nothing, even after clamping.
    if (QJNodeFieldTable::valuesEqual(value, m_value))
        return;
    // Clearing a property that has a clear value is deferred. The queued task sets the clear value
    // itself, so the node gets a real value.
    if (!value.isValid() && m_clearValue.isValid()) {
        queueClearValue();
        return;
    }
    const auto node = m_node.lock();
    // None reaches the node, which keeps its value: nothing to undo.
    if (node && value.isValid())
        recordUndo(node);
    // m_value is set before the node is written, so if the value watch reports this write,
    // followValue finds it equal and emits nothing again.
    m_value = value;
    if (node) {
        // A new file or bookmark drops the node's cached bitmap for this uid before the node takes
        // the value.
        if (isURL(value) || isBookmark(value))
            node->clearCachedBitmapForKey(m_uid);
        node->setValueForKeyPath(value, valueKeyPath());
    }
    emit valueChanged(m_value);
    emit derivedValuesChanged();
    if (node)
        node->setNeedsDisplay();
    // Queued only when clampedValue changed the request.
    if (limit)
        queueLimitAnnouncement();
}

void QJProperty::beginEditing()
{
    // Opens a gesture whose first recorded change is the only one that reaches undo.
    m_inGesture = true;
    m_gestureRecorded = false;
}

void QJProperty::endEditing()
{
    m_inGesture = false;
    m_gestureRecorded = false;
}

void QJProperty::recordUndo(const std::shared_ptr<QJNode> &node)
{
    // Within a gesture only the first change records, so a slider dragged through ten values gives
    // one undo step. Outside a gesture, m_gestureRecorded becomes false, so every change records.
    if (m_inGesture && m_gestureRecorded)
        return;
    m_gestureRecorded = m_inGesture;
    // Runs before setValue writes the node, so the editor sees the value from before the edit.
    // Without an editor nothing is recorded.
    if (const auto editor = node->nodeController())
        editor->saveUndoStateWithNode(node, valueKeyPath(), QStringLiteral("%1 Change").arg(m_title));
}

void QJProperty::queueClearValue()
{
    // The property may be replaced by a refresh, or its node freed, first.
    QPointer<QJProperty> self(this);
    // The QPointer becomes null if the property is deleted before the task runs.
    QJScheduler::shared().postToMainQueue([self] {
        if (self && !self->lostNode())
            self->setValue(self->m_clearValue);
    });
}

void QJProperty::queueLimitAnnouncement()
{
    // A control that showed the typed value until its edit ended reads the
    // limit again once the edit is over; one announcement serves every clamp
    // of the pass.
    if (m_limitAnnouncementQueued)
        return;
    // The flag is cleared inside the task before emitting, so a clamp after the announcement
    // queues a new one.
    m_limitAnnouncementQueued = true;
    QPointer<QJProperty> self(this);
    QJScheduler::shared().postToMainQueue([self] {
        if (!self)
            return;
        self->m_limitAnnouncementQueued = false;
        if (!self->lostNode())
            emit self->valueChanged(self->m_value);
    });
}

void QJProperty::followValue(const QVariant &nodeValue)
{
    const QVariant shown = shownValue(nodeValue);
    // A node change that shows the same value emits nothing.
    if (QJNodeFieldTable::valuesEqual(shown, m_value))
        return;
    showValue(shown);
}

void QJProperty::showValue(const QVariant &value)
{
    m_value = value;
    // The select index moves only when the new value is one of the select values. An unknown value
    // leaves the old index.
    const qsizetype index = value.isValid() ? m_selectValues.indexOf(value) : -1;
    if (index >= 0 && index != m_selectIndex) {
        m_selectIndex = int(index);
        emit selectIndexChanged(m_selectIndex);
    }
    emit valueChanged(m_value);
    emit derivedValuesChanged();
}

bool QJProperty::enableHolds(const QVariant &nodeValue) const
{
    // None never satisfies a condition, not even one whose value is absent.
    return nodeValue.isValid() && QJNodeFieldTable::valuesEqual(nodeValue, m_enableValue);
}

void QJProperty::followEnable(const QVariant &nodeValue)
{
    // The enabled signal and relayout request happen only when the condition's result flips.
    const bool enabled = enableHolds(nodeValue);
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged(m_enabled);
    // Asks the page to lay the inspector out again, since a row's enabled state changed.
    if (const auto node = m_node.lock()) {
        if (const auto page = node->plugin())
            page->setInfoNeedsRelayout();
    }
}

void QJProperty::setSelectIndex(int index)
{
    if (index != m_selectIndex) {
        m_selectIndex = index;
        emit selectIndexChanged(m_selectIndex);
    }
    // An index equal to the number of values is accepted. With three values, index 3 stores the
    // number 3 itself, while index 4 only moves the select index.
    if (m_selectValues.isEmpty() || index < 0 || index > m_selectValues.size())
        return;
    if (index < m_selectValues.size())
        setValue(m_selectValues.at(index));
    else
        setValue(QVariant(index));
}

QString QJProperty::fileName() const
{
    const QVariant current = value();
    // Only a URL value gives a name. Bookmarks and text give an empty string.
    return isURL(current) ? NSURL::lastPathComponent(current.toUrl()) : QStringLiteral("");
}

QString QJProperty::filePath() const
{
    const QVariant current = value();
    return isURL(current) ? nonNull(current.toUrl().path()) : QStringLiteral("");
}

QVariant QJProperty::bookmark() const
{
    const QVariant current = value();
    return isBookmark(current) ? current : QVariant();
}

QUrl QJProperty::imageURL() const
{
    const QVariant current = value();
    const auto node = m_node.lock();
    const auto page = node ? node->plugin() : nullptr;
    // Goes through the page's store, so a property without a node or page gives an empty URL.
    if (!isURL(current) || !page)
        return QUrl();
    return page->urlForUrl(current.toUrl());
}

QVariant QJProperty::imageFileName() const
{
    const QUrl url = imageURL();
    // An empty URL gives none rather than an empty string.
    return url.isEmpty() ? QVariant() : QVariant(NSURL::lastPathComponent(url));
}

QVariant QJProperty::imageFilePath() const
{
    const QUrl url = imageURL();
    return url.isEmpty() ? QVariant() : QVariant(url.path());
}

QVariant QJProperty::linkName() const
{
    const auto link = linkOf(value());
    // A value that is not a link gives an empty string, not none.
    if (!link)
        return QStringLiteral("");
    // A non-null title wins, even an empty one. Then comes the name, and none when both are null.
    if (!link->title().isNull())
        return link->title();
    return link->name().isNull() ? QVariant() : QVariant(link->name());
}

QString QJProperty::linkURL() const
{
    const auto link = linkOf(value());
    if (!link)
        return QStringLiteral("");
    // An internal link shows its title with the prefix instead of its href.
    if (link->internal())
        return QStringLiteral("Internal Link: %1").arg(link->title());
    return nonNull(link->href());
}
