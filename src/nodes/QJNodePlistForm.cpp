#include "nodes/QJNodePlistForm.h"

#include "foundation/QJOrderedDictionary.h"
#include "foundation/QJPropertyList.h"
#include "host/RMColor.h"
#include "host/RWLink.h"
#include "kit/QJPropertyDefinition.h"
#include "foundation/QJValueReader.h"
#include "nodes/QJNode.h"
#include "nodes/QJNodeFieldTable.h"

#include <QColor>

#include <algorithm>

namespace {

const QString kType = QStringLiteral("type");
const QString kCairns = QStringLiteral("cairns");
const QString kMutable = QStringLiteral("mutable");
const QString kFieldPrefix = QStringLiteral("default###");

bool isText(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<QString>();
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

// The field keys of the form in the order they are written: the base node's
// (background; each box with its flag, its colour field, its sides
// and its one width; width), then the text elements' and the image element's own.
const QStringList &fieldWritingOrder()
{
    static const QStringList order = [] {
        QStringList names{QStringLiteral("backgroundMode"), QStringLiteral("backgroundColor"),
                          QStringLiteral("backgroundImage")};
        for (const QJNode::Box &box : QJNode::boxes()) {
            names << QString::fromLatin1(box.spelling.advanced);
            if (box.colourField)
                names << box.colourField->name;
            for (const char *side : box.spelling.sides)
                names << QString::fromLatin1(side);
            names << QString::fromLatin1(box.spelling.all);
        }
        for (const char *name :
             {"widthMode", "width", "fixedWidth", "lineSpacingIndex", "lineHeight", "letterSpacing", "wordSpacing",
              "textTransformIndex", "fontSize", "fontWeightIndex", "encode", "imageURL", "imageScale",
              "imageScaleMode", "imageMaxWidthEnable", "imageMaxWidth", "imageMaxHeightEnable", "imageMaxHeight",
              "imageRotation", "imageBorderWidth", "imageBorderColor", "imageShadowOpacity", "imageShadowColor",
              "imageShadowBlur", "imageShadowOffsetX", "imageShadowOffsetY", "imageFormat", "imageQuality",
              "imageFilename", "imageAlt"})
            names << QString::fromLatin1(name);
        for (QString &name : names)
            name.prepend(kFieldPrefix);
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
    for (const QString &key : {kType, kMutable}) {
        if (form.contains(key))
            ordered.insert(key, form.value(key));
    }
    QStringList fields;
    for (auto it = form.cbegin(); it != form.cend(); ++it) {
        if (it.key() == kType || it.key() == kMutable || it.key() == kCairns)
            continue;
        if (QJPropertyDefinition::namesField(it.key()))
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

// The keys a person editing a page file needs beside the form's own: "mutable"
// true on each node of the tree the editor may change, and each link property
// as its address. The forms of the children are in the order of the node's
// children.
void addEditableKeys(QVariantMap &form, const QJNode &node)
{
    if (node.templateMutable())
        form.insert(kMutable, true);
    const QVariantMap custom = node.custom();
    for (auto it = custom.cbegin(); it != custom.cend(); ++it) {
        if (it.value().metaType() == QMetaType::fromType<RWLink>() && it.key() != kType && it.key() != kCairns)
            form.insert(it.key(), it.value().value<RWLink>().href());
    }
    const QJNode::NodeList children = node._children();
    QVariantList list = form.value(kCairns).toList();
    for (qsizetype i = 0; i < list.size() && i < children.size(); ++i) {
        QVariantMap child = list.at(i).toMap();
        addEditableKeys(child, *children.at(i));
        list[i] = child;
    }
    if (!list.isEmpty())
        form.insert(kCairns, list);
}

QString wrapped(const QVariantList &items)
{
    QJOrderedDictionary wrapper;
    wrapper.insert(QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.yourname.template.templatename"));
    wrapper.insert(QStringLiteral("title"), QStringLiteral("Untitled Template"));
    wrapper.insert(kType, QStringLiteral("template"));
    QVariantList ordered;
    for (const QVariant &item : items)
        ordered << QVariant::fromValue(formInWritingOrder(item.toMap()));
    wrapper.insert(kCairns, ordered);
    QString error;
    const QByteArray xml = QJPropertyList::write(QVariant::fromValue(wrapper), QJPropertyList::Format::Xml, &error);
    if (xml.isEmpty())
        return error.isEmpty() ? QStringLiteral("the template could not be written as a property list") : error;
    return QString::fromUtf8(xml);
}

} // namespace

QVariantMap QJNodePlistForm::dictionaryOf(const QJNode &node)
{
    QVariantMap form;
    if (!node.sliceUid().isEmpty())
        form.insert(kType, node.sliceUid());
    const QVariantMap custom = node.custom();
    for (auto it = custom.cbegin(); it != custom.cend(); ++it) {
        // A property named "type" or "cairns" would change what the form builds.
        if (it.key() == kType || it.key() == kCairns)
            continue;
        const QVariant value = formValue(it.value());
        if (value.isValid())
            form.insert(it.key(), value);
    }

    const int backgroundMode = node.backgroundMode();
    if (backgroundMode != 0)
        put(form, QStringLiteral("backgroundMode"), backgroundMode);
    if (backgroundMode == 1)
        putColour(form, QStringLiteral("backgroundColor"), node.backgroundColor());
    // A file URL gives its file path; the document store's relative URL its
    // stored name, which is the URL's path.
    const QUrl backgroundImage = node.backgroundImage();
    if (backgroundMode == 2 && !backgroundImage.isEmpty())
        put(form, QStringLiteral("backgroundImage"),
            backgroundImage.isLocalFile() ? backgroundImage.toLocalFile() : backgroundImage.path(QUrl::FullyDecoded));

    for (const QJNode::Box &box : QJNode::boxes()) {
        (node.*box.field).writeForm(form, box.spelling, [&] {
            if (box.colourField)
                putColour(form, box.colourField->name, box.colourField->get(node).value<QColor>());
        });
    }

    const int widthMode = node.widthMode();
    if (widthMode != 0)
        put(form, QStringLiteral("widthMode"), widthMode);
    if (widthMode == 1)
        put(form, QStringLiteral("width"), node.width());
    if (widthMode == 2 || widthMode == 3)
        put(form, QStringLiteral("fixedWidth"), node.fixedWidth());

    const QJNode::NodeList children = node._children();
    if (!children.isEmpty()) {
        QVariantList list;
        for (const auto &child : children)
            list.append(child->plistEncodedDictionary());
        form.insert(kCairns, list);
    }
    return form;
}

QString QJNodePlistForm::templateOf(const QJNode &node)
{
    return wrapped({node.plistEncodedDictionary()});
}

QString QJNodePlistForm::editableTemplateOf(const QJNode &node)
{
    QVariantMap form = node.plistEncodedDictionary();
    addEditableKeys(form, node);
    // A template block's node is only the holder of the template's items,
    // with no type of its own: a page takes the items.
    if (!form.contains(kType) && form.value(kCairns).metaType() == QMetaType::fromType<QVariantList>())
        return wrapped(form.value(kCairns).toList());
    return wrapped({form});
}
