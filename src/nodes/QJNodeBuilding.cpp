// Building nodes from library ids and block types, template trees, and the
// block property-list form written and read back.

#include "nodes/QJNode.h"

#include "foundation/NSMutableString.h"
#include "foundation/NSString.h"
#include "foundation/QJLog.h"
#include "foundation/QJOrderedDictionary.h"
#include "foundation/QJPropertyList.h"
#include "foundation/QJStyledText.h"
#include "host/RMColor.h"
#include "kit/library/QJSlicesController.h"
#include "kit/QJSlice.h"
#include "kit/QJValueReader.h"
#include "nodes/QJBundleFileGuard.h"
#include "nodes/QJNodeCloudImage.h"
#include "nodes/QJNodeContainer.h"
#include "nodes/QJNodeFieldSetter.h"
#include "nodes/QJNodeFieldTable.h"
#include "nodes/QJNodeHTML.h"
#include "nodes/QJNodeImage.h"
#include "nodes/QJProperty.h"

#include <QSet>

namespace {

const QString kType = QStringLiteral("type");
const QString kCairns = QStringLiteral("cairns");
const QString kFieldPrefix = QStringLiteral("default###");
const QString kImageURLKey = QStringLiteral("default###imageURL");
const QString kAssetPath = QStringLiteral("%assetPath%");

// Template trees are built recursively through the library, so a template that
// names itself (or two that name each other) would recurse without end. The
// templates being expanded on this thread, and how deep the items nest.
constexpr int kMaxTemplateDepth = 32;

struct TemplateExpansion
{
    QSet<QString> templates;
    int depth = 0;
};

TemplateExpansion &expansion()
{
    thread_local TemplateExpansion state;
    return state;
}

// A saved user block's "cairn.dat" is a keyed archive whose root object
// ("root") is the saved node; files written by earlier versions of this
// program hold it under "node", the key of copies.
std::shared_ptr<QJNode> decodeUserCairn(const std::shared_ptr<QJSlice> &slice)
{
    const auto node =
        QJNode::nodeWithArchivedData(slice->userData(), nullptr, {QStringLiteral("root"), QStringLiteral("node")});
    if (!node)
        QJLog::log("initWithSlice",
                   QStringLiteral("the user block %1 holds no readable node; no node is made").arg(slice->uid()));
    return node;
}

bool isText(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<QString>();
}

// A 7-character "#" text becomes the colour it names; a text that names none
// ("#footer") stays text rather than being lost.
QVariant colourOrValue(const QVariant &value)
{
    if (!isText(value))
        return value;
    const QString text = value.toString();
    if (text.size() != 7 || !text.startsWith(QLatin1Char('#')))
        return value;
    const QColor colour = RMColor::colorWithHTMLColorString(text);
    return colour.isValid() ? QVariant(colour) : value;
}

// The form's value of a custom entry: numbers and flags keep their kind, colours
// become HTML colour text; none for the kinds the form leaves out.
QVariant formValue(const QVariant &value)
{
    if (isText(value) || value.metaType() == QMetaType::fromType<bool>() || QJValueReader::isNumber(value))
        return value;
    if (value.metaType() == QMetaType::fromType<QColor>()) {
        const QString text = RMColor::htmlColorString(value.value<QColor>());
        return text.isNull() ? QVariant() : QVariant(text);
    }
    return QVariant();
}

void putColour(QVariantMap &form, const QString &name, const QColor &colour)
{
    const QString text = RMColor::htmlColorString(colour);
    if (!text.isNull())
        form.insert(kFieldPrefix + name, text);
}

void put(QVariantMap &form, const QString &name, const QVariant &value)
{
    form.insert(kFieldPrefix + name, value);
}

// One box setting (margin, padding): the advanced flag and four sides, or the
// single width, each only when it has an effect.
void putBox(QVariantMap &form, const QString &prefix, bool advanced, const int (&sides)[4], int single)
{
    static const char *const sideNames[] = {"Top", "Bottom", "Left", "Right"};
    if (advanced) {
        if (std::none_of(std::begin(sides), std::end(sides), [](int side) { return side > 0; }))
            return;
        put(form, prefix + QStringLiteral("Advanced"), true);
        for (int i = 0; i < 4; ++i)
            put(form, prefix + QStringLiteral("Width") + QLatin1String(sideNames[i]), sides[i]);
    } else if (single > 0) {
        put(form, prefix + QStringLiteral("Width"), single);
    }
}

// Files named by a template item must lie in the template's own bundle: the
// picture of an image item, and every URL field.
void guardFiles(const QJNode &node, QVariantMap &dictionary, const QString &bundle)
{
    for (auto it = dictionary.begin(); it != dictionary.end();) {
        const QJNodeField *field = node.fieldTable().field(QJProperty::keyPathForString(it.key()));
        if (field && field->kind == QJNodeFieldKind::URL && field->isSettable()) {
            const QVariant checked = QJBundleFileGuard::valueInside(bundle, it.value(), "addTemplateCairn");
            if (!checked.isValid()) {
                it = dictionary.erase(it);
                continue;
            }
            it.value() = checked;
        }
        ++it;
    }
}

void placeTemplatePicture(QJNodeImage &image, QVariantMap &dictionary, const std::shared_ptr<QJSlice> &slice)
{
    const auto entry = dictionary.find(kImageURLKey);
    if (entry == dictionary.end())
        return;
    if (!isText(entry.value())) {
        dictionary.erase(entry);
        return;
    }
    const QString bundle = slice ? slice->path() : QString();
    QString path = entry.value().toString();
    NSMutableString::replaceOccurrencesOfString(
        path, kAssetPath, NSString::stringByAppendingPathComponent(bundle, QStringLiteral("Contents/Resources")));
    const QString inside = QJBundleFileGuard::pathInside(bundle, path, "addTemplateCairn");
    if (inside.isNull()) {
        dictionary.erase(entry);
        return;
    }
    image.setImageWithUrl(QUrl::fromLocalFile(inside));
    entry.value() = inside;
}

// The field keys of the property-list form in the order they are written: the
// base node's (background, border, corner radius, margin, padding, width), then
// the text elements' and the image element's own. Borders write either the
// advanced group or colour and width, so one list orders both.
const QStringList &fieldWritingOrder()
{
    static const QStringList order = [] {
        QStringList names;
        for (const char *name :
             {"backgroundMode", "backgroundColor", "backgroundImage", "borderAdvanced", "borderColor",
              "borderWidthTop", "borderWidthBottom", "borderWidthLeft", "borderWidthRight", "borderWidth",
              "borderRadiusAdvanced", "borderRadiusTopLeft", "borderRadiusTopRight", "borderRadiusBottomLeft",
              "borderRadiusBottomRight", "borderRadius", "marginAdvanced", "marginWidthTop", "marginWidthBottom",
              "marginWidthLeft", "marginWidthRight", "marginWidth", "paddingAdvanced", "paddingWidthTop",
              "paddingWidthBottom", "paddingWidthLeft", "paddingWidthRight", "paddingWidth", "widthMode", "width",
              "fixedWidth", "lineSpacingIndex", "lineHeight", "letterSpacing", "wordSpacing", "textTransformIndex",
              "fontSize", "fontWeightIndex", "encode", "imageURL", "imageScale", "imageScaleMode",
              "imageMaxWidthEnable", "imageMaxWidth", "imageMaxHeightEnable", "imageMaxHeight", "imageRotation",
              "imageBorderWidth", "imageBorderColor", "imageShadowOpacity", "imageShadowColor", "imageShadowBlur",
              "imageShadowOffsetX", "imageShadowOffsetY", "imageFormat", "imageQuality", "imageFilename",
              "imageAlt"})
            names << kFieldPrefix + QLatin1String(name);
        return names;
    }();
    return order;
}

// A node's form with its keys in writing order: "type"; the property values
// (and a text element's "content"); the field keys in their table order, any
// other field key after them; then "cairns", each child in the same order.
QJOrderedDictionary formInWritingOrder(const QVariantMap &form)
{
    QJOrderedDictionary ordered;
    if (form.contains(kType))
        ordered.insert(kType, form.value(kType));
    QStringList fields;
    for (auto it = form.cbegin(); it != form.cend(); ++it) {
        if (it.key() == kType || it.key() == kCairns)
            continue;
        if (it.key().contains(QLatin1String("###")))
            fields << it.key();
        else
            ordered.insert(it.key(), it.value());
    }
    const QStringList &order = fieldWritingOrder();
    std::stable_sort(fields.begin(), fields.end(), [&](const QString &a, const QString &b) {
        const auto rank = [&](const QString &key) {
            const qsizetype index = order.indexOf(key);
            return index < 0 ? order.size() : index;
        };
        return rank(a) < rank(b);
    });
    for (const QString &key : fields)
        ordered.insert(key, form.value(key));
    if (form.contains(kCairns)) {
        const QVariant children = form.value(kCairns);
        if (children.metaType() != QMetaType::fromType<QVariantList>()) {
            ordered.insert(kCairns, children);
        } else {
            QVariantList list;
            for (const QVariant &child : children.toList())
                list << (child.metaType() == QMetaType::fromType<QVariantMap>()
                             ? QVariant::fromValue(formInWritingOrder(child.toMap()))
                             : child);
            ordered.insert(kCairns, list);
        }
    }
    return ordered;
}

} // namespace

// Factories -------------------------------------------------------------------

namespace {

std::shared_ptr<QJNode> builtInNode(const QString &uid)
{
    if (uid == QLatin1String("%text%"))
        return QJNode::make<QJNodeText>();
    if (uid == QLatin1String("%html%"))
        return QJNode::make<QJNodeHTML>();
    if (uid == QLatin1String("%cloud%"))
        return QJNode::make<QJNodeCloud>();
    if (uid == QLatin1String("%cloudImage%"))
        return QJNode::make<QJNodeCloudImage>();
    if (uid == QLatin1String("%image%"))
        return QJNode::make<QJNodeImage>();
    if (uid == QLatin1String("%cairn%"))
        return QJNode::make<QJNodeContainer>();
    return nullptr;
}

// A node for a library id, with the block type it came from (none for the
// built-in elements).
std::pair<std::shared_ptr<QJNode>, std::shared_ptr<QJSlice>> nodeAndSliceForUid(const QString &uid)
{
    if (auto node = builtInNode(uid))
        return {node, nullptr};
    const auto slice = QJSlicesController::itemForUid(uid);
    if (!slice) {
        QJLog::log("nodeWithSliceUid", QStringLiteral("No slice found for UID: '%1'").arg(uid));
        return {};
    }
    return {QJNode::nodeWithSlice(slice), slice};
}

} // namespace

std::shared_ptr<QJNode> QJNode::nodeWithSliceUid(const QString &uid)
{
    return nodeAndSliceForUid(uid).first;
}

std::shared_ptr<QJNode> QJNode::nodeWithSlice(const std::shared_ptr<QJSlice> &slice)
{
    return make<QJNode>()->initWithSlice(slice);
}

std::shared_ptr<QJNode> QJNode::initWithSlice(const std::shared_ptr<QJSlice> &slice)
{
    if (!slice) {
        QJLog::log("initWithSlice", QStringLiteral("no block type"));
        return nullptr;
    }
    if (slice->isTemplate()) {
        const QString uid = slice->uid();
        TemplateExpansion &state = expansion();
        if (state.templates.contains(uid)) {
            QJLog::log("initWithSlice", QStringLiteral("the template %1 contains itself; the item is skipped").arg(uid));
            return nullptr;
        }
        state.templates.insert(uid);
        const std::optional<QVariantList> tree = slice->cairns();
        addTemplateCairns(tree ? QVariant(*tree) : QVariant(), slice);
        state.templates.remove(uid);
        m_templateMutable = true;
        return shared_from_this();
    }
    if (slice->isUserCairn()) {
        if (slice->userData().isNull()) {
            QJLog::log("initWithSlice",
                       QStringLiteral("the user block %1 holds no saved node; no node is made").arg(slice->uid()));
            return nullptr;
        }
        return decodeUserCairn(slice);
    }
    m_sliceUid = slice->uid();
    m_slice = slice;
    const QString html = slice->htmlEach();
    if (!html.isNull())
        m_templateHTML = html;
    if (const auto properties = slice->properties())
        m_customItems = *properties;
    return shared_from_this();
}

// Template trees -----------------------------------------------------------------

void QJNode::addTemplateCairns(const QVariant &list, const std::shared_ptr<QJSlice> &slice)
{
    if (list.metaType() != QMetaType::fromType<QVariantList>())
        return;
    for (const QVariant &item : list.toList())
        addTemplateCairn(item, slice);
}

std::shared_ptr<QJNode> QJNode::addTemplateCairn(const QVariant &item, const std::shared_ptr<QJSlice> &slice)
{
    if (item.metaType() != QMetaType::fromType<QVariantMap>()) {
        QJLog::log("addTemplateCairn", QStringLiteral("a template item that is not a dictionary is skipped"));
        return nullptr;
    }
    QVariantMap dictionary = item.toMap();
    const QVariant type = dictionary.value(kType);
    if (!isText(type)) {
        QJLog::log("addTemplateCairn", QStringLiteral("a template item without a type is skipped"));
        return nullptr;
    }
    TemplateExpansion &state = expansion();
    if (state.depth >= kMaxTemplateDepth) {
        QJLog::log("addTemplateCairn", QStringLiteral("template items nest deeper than %1; %2 is skipped")
                                           .arg(kMaxTemplateDepth)
                                           .arg(type.toString()));
        return nullptr;
    }
    ++state.depth;
    const auto [node, itemSlice] = nodeAndSliceForUid(type.toString());
    --state.depth;
    if (!node)
        return nullptr;
    // A user block comes with its archived identities; a template holding one,
    // dropped twice, would otherwise put one uid on the page twice.
    if (itemSlice && itemSlice->isUserCairn())
        node->uidClear();

    node->setPlugin(plugin());
    const QVariant mutableFlag = dictionary.value(QStringLiteral("mutable"));
    node->m_templateMutable = QJValueReader::boolValue(mutableFlag).value_or(false);
    addNode(node);
    if (dictionary.contains(kCairns)) {
        ++state.depth;
        node->addTemplateCairns(dictionary.value(kCairns), slice);
        --state.depth;
    }
    node->repopulateTemplate();

    if (const auto image = std::dynamic_pointer_cast<QJNodeImage>(node); image && type.toString() == QLatin1String("%image%"))
        placeTemplatePicture(*image, dictionary, slice);
    guardFiles(*node, dictionary, slice ? slice->path() : QString());
    node->configureWithDictionary(dictionary, true);
    return node;
}

// Configuration from a dictionary --------------------------------------------------

void QJNode::configureWithDictionary(const QVariantMap &dictionary, bool fromPlist)
{
    bool linkProperties = false;
    bool linkContent = false;
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
        const QString &key = it.key();
        QVariant value = it.value();
        const QString keyPath = fromPlist ? QJProperty::keyPathForString(key) : key;
        if (keyPath.isEmpty() || !value.isValid() || key == kType || key == kCairns)
            continue;
        const bool isTrue = QJValueReader::boolValue(value).value_or(false);
        if (keyPath == QLatin1String("custom.content")) {
            // Styled text, as every reader of the content (and the global
            // store's linked texts) expects.
            if (isText(value))
                setValueForKeyPath(QVariant::fromValue(QJStyledText(value.toString())),
                                   QStringLiteral("attributedText"));
            else
                setValueForUndefinedKey(value, keyPath);
            continue;
        }
        if (keyPath == QLatin1String("custom.globalProperties") && isTrue) {
            linkProperties = true;
            continue;
        }
        if (keyPath == QLatin1String("custom.globalContent") && isTrue) {
            linkContent = true;
            continue;
        }
        if (keyPath == QLatin1String("custom.globalPropertiesId")) {
            setValueForKeyPath(value, QStringLiteral("globalPropertiesId"));
            continue;
        }
        if (keyPath == QLatin1String("custom.globalContentId")) {
            setValueForKeyPath(value, QStringLiteral("globalContentId"));
            continue;
        }
        if (keyPath == QLatin1String("imageURL"))
            value = isText(value) ? QVariant(QUrl::fromLocalFile(value.toString())) : QVariant();
        setValueForKeyPath(colourOrValue(value), keyPath);
    }

    // Linking needs the page's global store: a detached node is linked when it
    // reaches a page (setupGlobals).
    if (!plugin())
        return;
    if (linkProperties && !m_globalPropertiesId.isEmpty()) {
        if (const auto properties = propertiesForGid(m_globalPropertiesId))
            configureWithDictionary(*properties, false);
        setValueForKeyPath(true, QStringLiteral("globalProperties"));
    }
    if (linkContent && !m_globalContentId.isEmpty()) {
        const auto properties = propertiesForGid(m_globalContentId);
        if (properties && properties->contains(QStringLiteral("content")))
            setValueForKeyPath(properties->value(QStringLiteral("content")), QStringLiteral("attributedText"));
        setValueForKeyPath(true, QStringLiteral("globalContent"));
    }
}

void QJNode::reconfigureWithDictionary(const QVariantMap &dictionary)
{
    static const QSet<QString> skipped = {QStringLiteral("index"), kType, kCairns, QStringLiteral("default")};
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
        if (!skipped.contains(it.key()))
            QJNodeFieldSetter::setFieldNamed(*this, colourOrValue(it.value()), it.key(), false, std::nullopt);
    }
}

// The block property-list form -------------------------------------------------------

QVariantMap QJNode::plistEncodedDictionary() const
{
    QVariantMap form;
    if (!m_sliceUid.isEmpty())
        form.insert(kType, m_sliceUid);
    for (auto it = m_custom.cbegin(); it != m_custom.cend(); ++it) {
        // A property named "type" or "cairns" would change what the form builds.
        if (it.key() == kType || it.key() == kCairns)
            continue;
        const QVariant value = formValue(it.value());
        if (value.isValid())
            form.insert(it.key(), value);
    }

    if (m_backgroundMode != 0)
        put(form, QStringLiteral("backgroundMode"), m_backgroundMode);
    if (m_backgroundMode == 1)
        putColour(form, QStringLiteral("backgroundColor"), m_backgroundColor);
    // A file URL gives its file path; the document store's relative URL its
    // stored name, which is the URL's path.
    if (m_backgroundMode == 2 && !m_backgroundImage.isEmpty())
        put(form, QStringLiteral("backgroundImage"),
            m_backgroundImage.isLocalFile() ? m_backgroundImage.toLocalFile()
                                            : m_backgroundImage.path(QUrl::FullyDecoded));

    const int borders[] = {m_borderWidthTop, m_borderWidthBottom, m_borderWidthLeft, m_borderWidthRight};
    if (m_borderAdvanced) {
        if (std::any_of(std::begin(borders), std::end(borders), [](int side) { return side >= 1; })) {
            put(form, QStringLiteral("borderAdvanced"), true);
            putColour(form, QStringLiteral("borderColor"), m_borderColor);
            put(form, QStringLiteral("borderWidthTop"), m_borderWidthTop);
            put(form, QStringLiteral("borderWidthBottom"), m_borderWidthBottom);
            put(form, QStringLiteral("borderWidthLeft"), m_borderWidthLeft);
            put(form, QStringLiteral("borderWidthRight"), m_borderWidthRight);
        }
    } else if (m_borderWidth >= 1) {
        putColour(form, QStringLiteral("borderColor"), m_borderColor);
        put(form, QStringLiteral("borderWidth"), m_borderWidth);
    }

    const int corners[] = {m_borderRadiusTopLeft, m_borderRadiusTopRight, m_borderRadiusBottomLeft,
                           m_borderRadiusBottomRight};
    if (m_borderRadiusAdvanced) {
        if (std::any_of(std::begin(corners), std::end(corners), [](int corner) { return corner > 0; })) {
            put(form, QStringLiteral("borderRadiusAdvanced"), true);
            put(form, QStringLiteral("borderRadiusTopLeft"), m_borderRadiusTopLeft);
            put(form, QStringLiteral("borderRadiusTopRight"), m_borderRadiusTopRight);
            put(form, QStringLiteral("borderRadiusBottomLeft"), m_borderRadiusBottomLeft);
            put(form, QStringLiteral("borderRadiusBottomRight"), m_borderRadiusBottomRight);
        }
    } else if (m_borderRadius > 0) {
        put(form, QStringLiteral("borderRadius"), m_borderRadius);
    }

    putBox(form, QStringLiteral("margin"), m_marginAdvanced,
           {m_marginWidthTop, m_marginWidthBottom, m_marginWidthLeft, m_marginWidthRight}, m_marginWidth);
    putBox(form, QStringLiteral("padding"), m_paddingAdvanced,
           {m_paddingWidthTop, m_paddingWidthBottom, m_paddingWidthLeft, m_paddingWidthRight}, m_paddingWidth);

    if (m_widthMode != 0)
        put(form, QStringLiteral("widthMode"), m_widthMode);
    if (m_widthMode == 1)
        put(form, QStringLiteral("width"), m_width);
    if (m_widthMode == 2 || m_widthMode == 3)
        put(form, QStringLiteral("fixedWidth"), m_fixedWidth);

    if (!m_children.isEmpty()) {
        QVariantList children;
        for (const auto &child : m_children)
            children.append(child->plistEncodedDictionary());
        form.insert(kCairns, children);
    }
    return form;
}

QString QJNode::plistTemplate() const
{
    QJOrderedDictionary wrapper;
    wrapper.insert(QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.yourname.template.templatename"));
    wrapper.insert(QStringLiteral("title"), QStringLiteral("Untitled Template"));
    wrapper.insert(kType, QStringLiteral("template"));
    wrapper.insert(kCairns, QVariantList{QVariant::fromValue(formInWritingOrder(plistEncodedDictionary()))});
    QString error;
    const QByteArray xml = QJPropertyList::write(QVariant::fromValue(wrapper), QJPropertyList::Format::Xml, &error);
    if (xml.isEmpty())
        return error.isEmpty() ? QStringLiteral("the template could not be written as a property list") : error;
    return QString::fromUtf8(xml);
}
