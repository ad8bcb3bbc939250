/*
 * Carries the text element through its life: the default text, the two strings read and written
 * under a lock, in-place editing, cloud mode, linked global content and key-path writes.
 * setEditing flips a flag. Starting attaches an editor to a local element, or opens the edit URL
 * of a clouded one. Stopping flushes the inner cache, drops a clouded element's cached item and
 * detaches the editor, which writes its text back. Both paths then schedule a refresh of the
 * element and its grandparent. setValueForKeyPath handles the global-content, cloud and style keys
 * itself before the base gets them, and the field table exposes the settings to the base's
 * key-value machinery through getter and setter lambdas.
 */
#include "nodes/QJNodeText.h"

#include "foundation/QJLog.h"
#include "nodes/QJCachedResourceText.h"
#include "nodes/QJCloudClient.h"
#include "nodes/QJCloudContent.h"
#include "nodes/QJGlobalController.h"
#include "nodes/QJNodeFieldTable.h"
#include "nodes/QJNodeTextEditView.h"
#include "kit/QJURLOpener.h"

#include <QSet>

namespace {

// What the element shows when the resource cannot be read.
const QString fallbackLorem = QStringLiteral("Lorem ipsum dolor sit amet.");

// Text settings whose change drops the CSS cache and takes effect at the next refresh.
bool isTextStyleKey(const QString &keyPath)
{
    // Built once on first use; the seven int settings of the field table plus encode. Any other
    // key, attributedText included, falls through to the base.
    static const QSet<QString> keys = {
        QStringLiteral("lineSpacingIndex"), QStringLiteral("lineHeight"),         QStringLiteral("letterSpacing"),
        QStringLiteral("wordSpacing"),      QStringLiteral("textTransformIndex"), QStringLiteral("fontSize"),
        QStringLiteral("fontWeightIndex"),  QStringLiteral("encode")};
    return keys.contains(keyPath);
}

// A null string becomes an invalid QVariant, so the field table reports none, while an empty but
// non-null string still reads as a string.
QVariant stringOrNone(const QString &text)
{
    return text.isNull() ? QVariant() : QVariant(text);
}

// Unchecked cast: the node must be a QJNodeText or a subclass, which holds for the lambdas of this
// class's field table.
const QJNodeText &asText(const QJNode &node)
{
    return static_cast<const QJNodeText &>(node);
}

QJNodeText &asText(QJNode &node)
{
    return static_cast<QJNodeText &>(node);
}

} // namespace

QJNodeText::QJNodeText(Key key)
    : QJNode(key)
{
    setFlowingBox();
}

QJNodeText::~QJNodeText() = default;

void QJNodeText::init()
{
    QJNode::init();
    // Here rather than in the constructor, so that a subclass's default text is shown.
    clear();
}

std::shared_ptr<QJNodeText> QJNodeText::initWithDefault(const QString &text)
{
    // make runs init, which puts the class default in place, so empty text keeps it:
    // initWithDefault("") shows lorem(), while initWithDefault("Hi") shows an unattributed "Hi".
    return makeShowing<QJNodeText>(text);
}

QString QJNodeText::lorem()
{
    // Constructed once on first call; every later call reads the same resource object.
    static QJCachedResourceText resource(QStringLiteral("lorem"), QStringLiteral("txt"), fallbackLorem);
    return resource.text();
}

QJStyledText QJNodeText::attributedLorem()
{
    return QJStyledText(lorem());
}

QString QJNodeText::defaultControlsFile()
{
    return QStringLiteral("defaultTextControls");
}

QVariantMap QJNodeText::defaultControls() const
{
    return classDefaultControls<QJNodeText>();
}

// Synchronised strings ----------------------------------------------------------------

QString QJNodeText::lockedRead(const QString &field) const
{
    // The copy is made while the lock is held, so a concurrent setter cannot be seen half-written.
    std::lock_guard guard(m_stringsLock);
    return field;
}

void QJNodeText::lockedWrite(QString &field, const QString &value)
{
    std::lock_guard guard(m_stringsLock);
    field = value;
}

QString QJNodeText::encode() const { return lockedRead(m_encode); }
void QJNodeText::setEncode(const QString &value)
{
    lockedWrite(m_encode, value);
    // The notification goes out after lockedWrite has released the lock, keeping the rule that the
    // lock is never held while calling out.
    didChangeValueForKey("encode");
}
QString QJNodeText::inStyleStorage() const { return lockedRead(m_inStyleStorage); }
// Unlike setEncode, this setter posts no change notification.
void QJNodeText::setInStyleStorage(const QString &value) { lockedWrite(m_inStyleStorage, value); }

std::optional<QJStyledText> QJNodeText::styledText() const
{
    const QVariant text = attributedText();
    if (text.metaType() == QMetaType::fromType<QJStyledText>())
        return text.value<QJStyledText>();
    // A plain QString is wrapped as unattributed styled text even when null; any other type, such
    // as an invalid variant, gives none.
    if (text.typeId() == QMetaType::QString)
        return QJStyledText(text.toString());
    return std::nullopt;
}

// Content and editing ----------------------------------------------------------------

void QJNodeText::clear()
{
    // defaultText is virtual, so a subclass puts back its own text; flushing the inner cache keeps
    // the preview from showing the old text.
    setAttributedText(QVariant::fromValue(defaultText()));
    flushInnerCache();
    setNeedsRefresh();
}

void QJNodeText::refreshWithGrandparent()
{
    // A missing parent or grandparent only skips that step; the element itself is scheduled either
    // way.
    if (const auto parent = _parent()) {
        if (const auto grandparent = parent->_parent())
            grandparent->setNeedsRefresh();
    }
    setNeedsRefresh();
}

void QJNodeText::setEditing(bool editing)
{
    // A repeated value returns early, so startEditing and stopEditing run once per change of
    // state.
    if (editing == m_textEditing)
        return;
    m_textEditing = editing;
    if (editing)
        startEditing();
    else
        stopEditing();
}

void QJNodeText::attachEditView()
{
    // May be null when no editor factory is installed; editing then has no editor to size or
    // update.
    m_textEditView = makeEditView();
    if (m_textEditView)
        m_textEditView->setEditing(true);
}

std::shared_ptr<QJNodeTextEditView> QJNodeText::makeEditView()
{
    // shared_from_this needs the node to be owned by a shared_ptr already, which is why editing
    // can only start after creation through make.
    return QJNodeTextEditView::styledTextEditViewWithNode(std::static_pointer_cast<QJNodeText>(shared_from_this()));
}

void QJNodeText::detachEditView()
{
    // Detached before it writes back, so that the write sees no editor to read from.
    if (const auto view = std::exchange(m_textEditView, nullptr))
        view->setEditing(false);
}

void QJNodeText::startEditing()
{
    // A clouded element is not edited in place; its edit URL is opened only when it is not empty.
    if (!isClouded()) {
        attachEditView();
    } else if (const QUrl url = editURL(); !url.isEmpty()) {
        QJURLOpener::open(url);
    }
    refreshWithGrandparent();
    setNeedsDisplay();
}

void QJNodeText::stopEditing()
{
    flushInnerCache();
    // The cloud item's cache is dropped so the next cloudContent fetches it again.
    if (isClouded())
        dropCachedItem();
    detachEditView();
    refreshWithGrandparent();
}

float QJNodeText::heightWithWidth(float) const
{
    // The editor's height counts only while a local editor is attached; otherwise the answer is a
    // fixed 100 whatever the width.
    if (m_textEditView && !isClouded())
        return m_textEditView->currentHeight();
    return 100.0f;
}

void QJNodeText::updateEditingView()
{
    if (m_textEditView)
        m_textEditView->update();
}

// Cloud mode ----------------------------------------------------------------------------

QString QJNodeText::cloudContent() const
{
    // The const is cast away because revalidatedContent takes a mutable node.
    return revalidatedContent(std::const_pointer_cast<QJNode>(shared_from_this()));
}

QString QJNodeText::cloudTitle() const
{
    return titleOrPrompt(QStringLiteral("Drag a cairn from Cairns Cloud to link cloud content."));
}

void QJNodeText::cloudRefresh()
{
    // Does nothing when not clouded; otherwise it clears both caches so the next render fetches
    // fresh content.
    if (!isClouded())
        return;
    flushInnerCache();
    dropCachedItem();
    refreshWithGrandparent();
}

void QJNodeText::cloudGoto()
{
    if (!isClouded())
        return;
    if (const QUrl url = editURL(); !url.isEmpty())
        QJURLOpener::open(url);
}

// Global content and key paths ------------------------------------------------------------

void QJNodeText::updateGlobalContent()
{
    // No plugin, no properties or no content key leaves the text unchanged without a log entry;
    // content of any other type is logged and ignored.
    if (!plugin())
        return;
    const auto properties = propertiesForGid(globalContentId());
    if (!properties || !properties->contains(QJGlobalController::contentProperty()))
        return;
    const QVariant content = properties->value(QJGlobalController::contentProperty());
    if (content.metaType() != QMetaType::fromType<QJStyledText>()) {
        QJLog::log("updateGlobalContent",
                   QStringLiteral("the content of %1 is no styled text; ignored").arg(globalContentId()));
        return;
    }
    setAttributedText(content);
    // An open editor gets the new text too, so that writing back on stop does not restore the old
    // one.
    if (m_textEditView)
        m_textEditView->setText(content.value<QJStyledText>());
}

const QJNodeFieldTable &QJNodeText::fieldTable() const
{
    using Field = QJNodeField;
    constexpr unsigned Settable = Field::Settable;
    constexpr unsigned PlistForm = Field::PlistForm;
    // Built once and chained to the base table. The int fields are both Settable and PlistForm;
    // among the strings only encode is both, contentURLString is Settable only, and the other two
    // carry no flags.
    static const QJNodeFieldTable table(&baseFieldTable(), [] {
        std::vector<Field> fields;
#define QJ_TEXT_INT_FIELD(name, Setter) \
    fields.push_back({QStringLiteral(#name), QJNodeFieldKind::Int, Settable | PlistForm, \
                      [](const QJNode &node) { return QVariant(asText(node).name()); }, \
                      [](QJNode &node, const QVariant &value) { asText(node).Setter(value.toInt()); }});
#define QJ_TEXT_STRING_FIELD(name, Setter, Flags) \
    fields.push_back({QStringLiteral(#name), QJNodeFieldKind::String, (Flags), \
                      [](const QJNode &node) { return stringOrNone(asText(node).name()); }, \
                      [](QJNode &node, const QVariant &value) { asText(node).Setter(value.toString()); }});
        QJ_TEXT_INT_FIELD(lineSpacingIndex, setLineSpacingIndex)
        QJ_TEXT_INT_FIELD(lineHeight, setLineHeight)
        QJ_TEXT_INT_FIELD(letterSpacing, setLetterSpacing)
        QJ_TEXT_INT_FIELD(wordSpacing, setWordSpacing)
        QJ_TEXT_INT_FIELD(textTransformIndex, setTextTransformIndex)
        QJ_TEXT_INT_FIELD(fontSize, setFontSize)
        QJ_TEXT_INT_FIELD(fontWeightIndex, setFontWeightIndex)
        // A cloud drop sets the item's address by key path; the stored copy
        // of its HTML is the archive's alone, never a drop's to write.
        QJ_TEXT_STRING_FIELD(cachedContentString, setCachedContentString, 0)
        QJ_TEXT_STRING_FIELD(contentURLString, setContentURLString, Settable)
        QJ_TEXT_STRING_FIELD(encode, setEncode, Settable | PlistForm)
        QJ_TEXT_STRING_FIELD(inStyleStorage, setInStyleStorage, 0)
#undef QJ_TEXT_INT_FIELD
#undef QJ_TEXT_STRING_FIELD
        return fields;
    }());
    return table;
}

void QJNodeText::setValueForKeyPath(const QVariant &value, const QString &keyPath)
{
    // Here the content is pulled first and the base stores the flag afterwards.
    if (keyPath == QLatin1String("globalContent")
        && QJNodeFieldTable::valuesEqual(value, QVariant(true))) {
        updateGlobalContent();
        QJNode::setValueForKeyPath(value, keyPath);
        return;
    }
    // The base stores the new id first, because updateGlobalContent reads globalContentId(); while
    // global content is off, the id goes to the base alone.
    if (keyPath == QLatin1String("globalContentId") && globalContent()) {
        QJNode::setValueForKeyPath(value, keyPath);
        updateGlobalContent();
        return;
    }
    // Global content is always turned off, then the branch follows the cloud flag as it stands
    // before the base call.
    if (keyPath == QLatin1String("enableCloud")) {
        setGlobalContent(false);
        if (isClouded()) {
            attachEditView();
        } else {
            detachEditView();
            if (const QUrl url = editURL(); !url.isEmpty())
                QJURLOpener::open(url);
        }
        refreshWithGrandparent();
        // The flag itself is set by the toolbar; the base refuses the name.
        QJNode::setValueForKeyPath(value, keyPath);
        return;
    }
    // inStyleStorage is cleared even when the value is unchanged; the refresh runs only on a
    // change: fontSize 100 to 100 schedules none, while 100 to 120 schedules one.
    if (isTextStyleKey(keyPath)) {
        setInStyleStorage(QString());
        const QVariant before = valueForKeyPath(keyPath);
        setValueWithoutRefreshForKeyPath(value, keyPath);
        // The preview shows the styles inline, so a change needs a refresh.
        if (!QJNodeFieldTable::valuesEqual(before, valueForKeyPath(keyPath)))
            setNeedsRefresh();
        return;
    }
    QJNode::setValueForKeyPath(value, keyPath);
}
