// Building nodes from library ids and block types, template trees, and
// configuration from a dictionary; the property-list form is QJNodePlistForm's.

#include "nodes/QJNode.h"

#include "foundation/NSMutableString.h"
#include "foundation/NSString.h"
#include "foundation/NSURL.h"
#include "foundation/QJLog.h"
#include "foundation/QJProblem.h"
#include "foundation/QJStyledText.h"
#include "host/RMColor.h"
#include "host/RWLink.h"
#include "kit/library/QJSlicesController.h"
#include "kit/library/QJUnreadableBundle.h"
#include "kit/QJPropertyDefinitionTable.h"
#include "kit/QJPropertyValueRule.h"
#include "kit/QJSlice.h"
#include "foundation/QJValueReader.h"
#include "nodes/QJBundleFileGuard.h"
#include "nodes/QJNodeCloudImage.h"
#include "nodes/QJNodeContainer.h"
#include "nodes/QJNodeFieldSetter.h"
#include "nodes/QJNodeFieldTable.h"
#include "nodes/QJNodeHTML.h"
#include "nodes/QJNodeImage.h"
#include "nodes/QJNodePlistForm.h"
#include "nodes/QJNodeProblems.h"
#include "nodes/QJPageFilePictures.h"
#include "nodes/QJProperty.h"

#include <QSet>

namespace {

const QString kType = QStringLiteral("type");
const QString kCairns = QStringLiteral("cairns");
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

// A saved user block carries its pictures in its bundle, under the names of
// its "images" list; the addresses archived with its nodes point into the page
// it was saved from, so each picture is found by its file name. The page's
// store copies them in from there.
void findUserCairnPictures(QJNode &root, const QJSlice &slice)
{
    const QStringList names = slice.images();
    const auto inBundle = [&](const QUrl &url) {
        const QString name = NSURL::lastPathComponent(url);
        if (url.isEmpty() || !names.contains(name))
            return url;
        const QString path = QJBundleFileGuard::pathInside(
            slice.path(), QStringLiteral("Contents/Resources/") + name, "initWithSlice");
        return path.isNull() ? url : QUrl::fromLocalFile(path);
    };
    QJNode::NodeList pending{root.shared_from_this()};
    for (qsizetype next = 0; next < pending.size(); ++next) {
        QJNode &node = *pending.at(next);
        node.setBackgroundImage(inBundle(node.backgroundImage()));
        QVariantMap custom = node.custom();
        for (QVariant &value : custom) {
            if (value.typeId() == QMetaType::QUrl)
                value = inBundle(value.toUrl());
        }
        node.setCustom(custom);
        pending += node._children();
    }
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
    else
        findUserCairnPictures(*node, *slice);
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

// Each value of the item's dictionary a property of the node cannot take is
// reported and left out, so the property keeps its default; the others become
// what the node keeps (a colour's text the colour, an address a link). A map
// shared with the page file's item is written only when something changes.
void takeFittingValues(const QJNode &node, QVariantMap &dictionary)
{
    const auto table = QJPropertyDefinitionTable::of(node.customItems());
    if (table->rows().empty())
        return;
    QList<std::pair<QString, std::optional<QVariant>>> changes;
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
        const QJPropertyDefinitionTable::Row *row =
            QJPropertyDefinition::namesField(it.key()) ? nullptr : table->rowFor(it.key());
        if (!row)
            continue;
        const QJPropertyValueRule rule(row->definition);
        const std::optional<QVariant> value = rule.accepted(it.value());
        if (!value)
            QJNodeProblems::reportUnfitValue(node, it.key(), QJPropertyValueRule::describe(it.value()), rule.takes());
        if (!value || value->metaType() != it.value().metaType())
            changes.append({it.key(), value});
    }
    for (const auto &[key, value] : changes) {
        if (value)
            dictionary.insert(key, *value);
        else
            dictionary.remove(key);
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
    // The picture is the element's now; no key path takes the address.
    dictionary.erase(entry);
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
        QJProblem problem;
        problem.kind = QJProblem::Kind::MissingBlockType;
        problem.blockUid = uid;
        // A bundle meant for the type that cannot be read is the fault; no
        // other block type is offered in its place.
        if (const auto unreadable = QJUnreadableBundle::meantFor(uid)) {
            problem.bundle = unreadable->bundle;
            problem.file = unreadable->file;
            problem.value = unreadable->reason;
        } else if (const auto library = QJSlicesController::sharedLibController()) {
            problem.candidates = library->arrangedUids();
        }
        problem.text = QStringLiteral("No slice found for UID: '%1'").arg(uid);
        QJProblem::report("nodeWithSliceUid", problem);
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

    // A page file's items (built without a block type) name pictures in their
    // site folder; a block type's, files of its bundle.
    if (const std::optional<QString> siteFolder = QJPageFilePictures::siteFolder(); siteFolder && !slice) {
        QJPageFilePictures::place(*node, dictionary, *siteFolder);
    } else {
        if (const auto image = std::dynamic_pointer_cast<QJNodeImage>(node);
            image && type.toString() == QLatin1String("%image%"))
            placeTemplatePicture(*image, dictionary, slice);
        guardFiles(*node, dictionary, slice ? slice->path() : QString());
    }
    QJNodeProblems::reportUndefinedKeys(*node, dictionary);
    takeFittingValues(*node, dictionary);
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
        if (key == kType || key == kCairns)
            continue;
        QVariant value = it.value();
        const QString keyPath = fromPlist ? QJProperty::keyPathForString(key) : key;
        if (keyPath.isEmpty() || !value.isValid())
            continue;
        const QJNodeProblems::KeyAsWritten written(key);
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
        // A property list holds a link as its address.
        if (keyPath == QLatin1String("link") && isText(value))
            value = QVariant::fromValue(RWLink::initWithHREF(value.toString(), false));
        setValueForKeyPath(colourOrValue(value), keyPath);
    }

    // Linking needs the page's global store: a detached node is linked when it
    // reaches a page (setupGlobals).
    if (!plugin())
        return;
    if (linkProperties && !globalPropertiesId().isEmpty()) {
        if (const auto properties = propertiesForGid(globalPropertiesId()))
            configureWithDictionary(*properties, false);
        setValueForKeyPath(true, QStringLiteral("globalProperties"));
    }
    if (linkContent && !globalContentId().isEmpty()) {
        const auto properties = propertiesForGid(globalContentId());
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
    return QJNodePlistForm::dictionaryOf(*this);
}

QString QJNode::plistTemplate() const
{
    return QJNodePlistForm::templateOf(*this);
}
