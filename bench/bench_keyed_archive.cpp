/*
 * Builds once a tree of 1 + 10 + 100 + 900 = 1,011 bench nodes and times writing it to, and
 * reading it back from, a keyed archive. QJBenchNode writes its fields under the names in the
 * three key tables and reads them back through sets of accepted classes; registry() registers the
 * node class and the colour and link codings before any archiver uses it. main builds the page
 * before registering the round-trip benchmarks, so construction is never timed, then reports the
 * round trip against a 50 ms budget.
 */
#include "QJArchiveRoundTrip.h"
#include "QJBudget.h"

#include "foundation/QJArchiveClassRegistry.h"
#include "foundation/QJKeyedArchiver.h"
#include "foundation/QJKeyedUnarchiver.h"
#include "host/QJColorCoding.h"
#include "host/RWLink.h"
#include "host/RWLinkCoding.h"

#include <QColor>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QUrl>

#include <vector>

// Writes and reads back an archive shaped like a 1,000-node page: a tree of
// nodes, each with about 55 keyed values (integers and flags as number objects,
// strings, two colours, a URL, a small dictionary, a link and the children
// list). The node classes add their own work on top; this is the coder's share.
namespace {

// The three tables line up by position with ints[25], flags[12] and texts[6]; encode and decode
// index the arrays by the same position, so a key added here needs its array grown too.
const std::vector<const char *> intKeys{"width", "widthMode", "fixedWidth", "position", "backgroundMode", "borderWidth",
                          "borderWidthTop", "borderWidthBottom", "borderWidthLeft", "borderWidthRight",
                          "borderRadius", "borderRadiusTopLeft", "borderRadiusTopRight", "borderRadiusBottomLeft",
                          "borderRadiusBottomRight", "marginWidth", "marginWidthTop", "marginWidthBottom",
                          "marginWidthLeft", "marginWidthRight", "paddingWidth", "paddingWidthTop",
                          "paddingWidthBottom", "paddingWidthLeft", "paddingWidthRight"};
const std::vector<const char *> flagKeys{"locked", "hidden", "globalProperties", "globalContent", "templateMutable",
                           "borderAdvanced", "borderRadiusAdvanced", "marginAdvanced", "paddingAdvanced",
                           "renderEnable", "renderJavaScript", "renderGantry"};
const std::vector<const char *> textKeys{"uid", "newNid", "globalPropertiesId", "globalContentId", "templateHTML", "libUID"};

// Accepted sets are built once, as a node class would keep them.
const QJAcceptedClasses &nodeValues()
{
    // The node's own class name is in this set because "children" is decoded with it and holds
    // nested nodes; without it the children would not come back.
    static const QJAcceptedClasses accepted =
        QJAcceptedClasses::propertyListValues().add("NSURL").add("NSColor").add("RWLink").add("NSNull").add("QJBenchNode");
    return accepted;
}
// Values known to be of one type are read with a set that admits only that class.
const QJAcceptedClasses textOnly{"NSString"};
const QJAcceptedClasses colorOnly{"NSColor"};
const QJAcceptedClasses urlOnly{"NSURL"};
const QJAcceptedClasses linkOnly{"RWLink"};

class QJBenchNode : public QJArchivedObject
{
public:
    // The chain matches the one registry() registers the factory under.
    QStringList classChain() const override { return {"QJBenchNode", "NSObject"}; }

    // Flags and integers are written as objects but read back with decodeBool and decodeInt32.
    // Children go through toVariant so the list holds archived objects; "text" is written as an
    // empty variant and never read back.
    void encodeWithCoder(QJKeyedArchiver &coder) const override
    {
        for (size_t i = 0; i < textKeys.size(); ++i)
            coder.encodeObject(texts[i], textKeys[i]);
        for (size_t i = 0; i < flagKeys.size(); ++i)
            coder.encodeObject(flags[i], flagKeys[i]);
        for (size_t i = 0; i < intKeys.size(); ++i)
            coder.encodeObject(ints[i], intKeys[i]);
        coder.encodeObject(backgroundColor, "backgroundColor");
        coder.encodeObject(borderColor, "borderColor");
        coder.encodeObject(backgroundImage, "backgroundImage");
        coder.encodeObject(custom, "custom");
        coder.encodeObject(customItems, "customItems");
        coder.encodeObject(QVariant(), "text");
        coder.encodeObject(QVariant::fromValue(link), "link");
        QVariantList list;
        for (const auto &child : children)
            list.append(QJArchivedObject::toVariant(child));
        coder.encodeObject(list, "children");
    }

    bool initWithCoder(QJKeyedUnarchiver &coder) override
    {
        for (size_t i = 0; i < textKeys.size(); ++i)
            texts[i] = coder.decodeObject(textKeys[i], textOnly).toString();
        for (size_t i = 0; i < flagKeys.size(); ++i)
            flags[i] = coder.decodeBool(flagKeys[i]);
        for (size_t i = 0; i < intKeys.size(); ++i)
            ints[i] = coder.decodeInt32(intKeys[i]);
        backgroundColor = coder.decodeObject("backgroundColor", colorOnly).value<QColor>();
        borderColor = coder.decodeObject("borderColor", colorOnly).value<QColor>();
        backgroundImage = coder.decodeObject("backgroundImage", urlOnly).toUrl();
        custom = coder.decodeObject("custom", nodeValues()).toMap();
        customItems = coder.decodeObject("customItems", nodeValues()).toList();
        link = coder.decodeObject("link", linkOnly).value<RWLink>();
        // A child that does not come back as a QJBenchNode is dropped from the list, not stored as
        // null.
        for (const QVariant &child : coder.decodeObject("children", nodeValues()).toList()) {
            if (auto node = QJArchivedObject::fromVariant<QJBenchNode>(child))
                children.push_back(node);
        }
        return true;
    }

    QString texts[6];
    bool flags[12] = {};
    int ints[25] = {};
    QColor backgroundColor;
    QColor borderColor;
    QUrl backgroundImage;
    QVariantMap custom;
    QVariantList customItems;
    RWLink link;
    std::vector<std::shared_ptr<QJBenchNode>> children;
};

// Counts every node made; numbering starts at 1 and the final count is shown as the "nodes"
// counter.
int g_nodes = 0;

// Fields derive from the node's number; for node 3, texts[0] is "7A1C9E2B-00000003", ints[i] is
// (21 + i) % 300, and flags 0, 3, 6 and 9 are true. Only texts 0, 1 and 4 are filled; the other
// three stay empty.
std::shared_ptr<QJBenchNode> makeNode(int depth)
{
    auto node = std::make_shared<QJBenchNode>();
    const int number = ++g_nodes;
    node->texts[0] = QStringLiteral("7A1C9E2B-%1").arg(number, 8, 10, QLatin1Char('0'));
    node->texts[1] = QString::number(number);
    node->texts[4] = QStringLiteral("<div class=\"block-%1\">%content%</div>").arg(number % 17);
    for (int i = 0; i < 25; ++i)
        node->ints[i] = (number * 7 + i) % 300;
    for (int i = 0; i < 12; ++i)
        node->flags[i] = (number + i) % 3 == 0;
    node->backgroundColor = QColor(number % 256, 128, 64);
    node->borderColor = QColor(0, 0, 0, 128);
    node->backgroundImage = QUrl(QStringLiteral("images/background-%1.png").arg(number % 50));
    node->custom = {{"title", QStringLiteral("Block %1").arg(number)}, {"columns", qint64(number % 4)}, {"shown", true}};
    node->customItems = {QVariantMap{{"id", "title"}, {"type", "text"}}};
    node->link = RWLink::initWithHREF(QStringLiteral("page%1.html").arg(number % 20), true);
    // Fan-out 10, 10, 9, 0 by depth gives 1,011 nodes; recursion is depth first, so numbers run in
    // pre-order.
    const int fanOut = depth == 0 ? 10 : depth == 1 ? 10 : depth == 2 ? 9 : 0;
    for (int i = 0; i < fanOut; ++i)
        node->children.push_back(makeNode(depth + 1));
    return node;
}

QJArchiveClassRegistry &registry()
{
    static QJArchiveClassRegistry instance;
    // The lambda runs once, on the first call, filling the registry before it is returned;
    // Q_UNUSED only keeps the flag from being reported as unused.
    static const bool filled = [] {
        instance.registerClass({"QJBenchNode", "NSObject"}, [] { return std::make_shared<QJBenchNode>(); });
        QJColorCoding::registerCoding(instance);
        RWLinkCoding::registerCoding(instance);
        return true;
    }();
    Q_UNUSED(filled);
    return instance;
}

const std::shared_ptr<QJBenchNode> &page()
{
    static const std::shared_ptr<QJBenchNode> root = makeNode(0);
    return root;
}

QByteArray writePage()
{
    QJKeyedArchiver archiver(registry());
    archiver.encodeObject(page(), "root");
    return archiver.finishEncoding();
}

std::shared_ptr<QJBenchNode> readPage(const QByteArray &bytes)
{
    // Decoding runs under the document limits and accepts only the node value classes for the
    // root.
    QJKeyedUnarchiver unarchiver(bytes, QJArchiveLimits::documentDefaults(), registry());
    return unarchiver.decodeObjectOfClass<QJBenchNode>("root", nodeValues());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    page();
    QJArchiveRoundTrip roundTrip{writePage, [](const QByteArray &bytes) { benchmark::DoNotOptimize(readPage(bytes)); },
                                 [](benchmark::State &state) {
                                     // The digest shows at a glance whether a change to the writer altered its bytes.
                                     state.SetLabel(QCryptographicHash::hash(writePage(), QCryptographicHash::Sha256)
                                                        .toHex()
                                                        .left(16)
                                                        .toStdString());
                                     state.counters["nodes"] = g_nodes;
                                 }};
    roundTrip.registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Reported after the benchmarks have run, since the figure comes from the round-trip
    // benchmarks.
    QJReportBudget("keyed archive: write + read a 1,000-node page (coder's share)", roundTrip.roundTripMilliseconds, 50.0);
    benchmark::Shutdown();
    return 0;
}
