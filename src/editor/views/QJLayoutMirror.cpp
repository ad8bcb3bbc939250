/*
 * Keeps a synchronous copy of the preview's layout, built from JSON messages the page script
 * sends. applySnapshot checks the kind and generation and reads the frame, shifts, elements and
 * removed ids with the static readers, changing nothing until all of them have parsed. It then
 * moves shifted boxes and merges elements into m_elements. When ids, order, parent or uid may have
 * changed, it rebuilds the derived indexes: the sorted pointer list m_documentOrder, each
 * element's depth, and the child and uid lists. The public reads only consult these structures.
 */
#include "editor/views/QJLayoutMirror.h"

#include "foundation/QJLog.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Integers travel as JSON numbers (doubles): exact up to 2^53.
constexpr double kMaxExactInteger = 9007199254740992.0;

// Fills out[0..count-1] only when value is an array of exactly count finite numbers; on false, out
// may be partly written, and every caller then gives up. With count 2, [1, 2] passes, while [1,
// "2"] and [1, 2, 3] fail.
bool readNumbers(const QJsonValue &value, int count, double *out)
{
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    if (array.size() != count)
        return false;
    for (int i = 0; i < count; ++i) {
        if (!array.at(i).isDouble() || !std::isfinite(array.at(i).toDouble()))
            return false;
        out[i] = array.at(i).toDouble();
    }
    return true;
}

// A whole number from 0 to INT_MAX.
bool readCount(const QJsonValue &value, int *out)
{
    const double k = value.toDouble(-1);
    if (!value.isDouble() || k < 0 || k > INT_MAX || k != std::floor(k))
        return false;
    *out = int(k);
    return true;
}

// An absent or null member reads as empty text and is accepted unless required; a member of any
// other non-string type is refused.
bool readString(const QJsonObject &object, const char *key, QString *out, bool required)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        *out = QStringLiteral("");
        return !required;
    }
    if (!value.isString())
        return false;
    *out = value.toString();
    return true;
}

// The engine tests a point against a box's edges snapped to whole pixels
// (rounded, half up): a centred block often stands a fraction of a pixel in.
double snapped(double edge)
{
    return std::floor(edge + 0.5);
}

// Half-open like the engine's own hit test: a point on the right or bottom edge
// belongs to the next box, and an empty box holds nothing.
bool boxHolds(const QRectF &box, QPointF point)
{
    // Example: a box from x 10.4 to 30.4 snaps to [10, 30), so x 10 lies inside and x 30 does not;
    // an edge at 10.5 would snap to 11.
    return point.x() >= snapped(box.left()) && point.x() < snapped(box.right()) && point.y() >= snapped(box.top())
        && point.y() < snapped(box.bottom());
}

} // namespace

QJLayoutMirror::QJLayoutMirror(QObject *parent)
    : QObject(parent)
{
}

std::optional<QJLayoutMirror::Frame> QJLayoutMirror::readFrame(const QJsonObject &message, QString *error)
{
    double scroll[2], content[2], viewport[2];
    // A message without a valid frame is refused whole, deltas included, because every applied
    // snapshot replaces the scroll position and the content and viewport sizes.
    if (!readNumbers(message.value(QLatin1String("scroll")), 2, scroll)
        || !readNumbers(message.value(QLatin1String("contentSize")), 2, content)
        || !readNumbers(message.value(QLatin1String("viewport")), 2, viewport)) {
        *error = QStringLiteral("scroll, contentSize and viewport must be pairs of numbers");
        return std::nullopt;
    }
    return Frame{QPointF(scroll[0], scroll[1]), QSizeF(content[0], content[1]), QSizeF(viewport[0], viewport[1])};
}

std::optional<QJMirrorFont> QJLayoutMirror::readFont(const QJsonValue &value)
{
    // One text holding [families, size, red, green, blue, alpha, line height,
    // left, top, right and bottom insets], so that the script compares it as
    // one field.
    const QJsonArray fields = QJsonDocument::fromJson(value.toString().toUtf8()).array();
    constexpr int count = 10;
    // A value that is not a string, or text that is not a JSON array, gives an empty array and
    // fails the eleven-field size test.
    if (!value.isString() || fields.size() != count + 1 || !fields.at(0).isString())
        return std::nullopt;
    double numbers[count];
    for (int i = 0; i < count; ++i) {
        numbers[i] = fields.at(i + 1).toDouble(-1);
        // Every number must be finite and not negative; fields 1 to 4, the colour's red, green,
        // blue and alpha, must also be at most 255, so the int casts below stay within QColor's
        // range.
        if (!fields.at(i + 1).isDouble() || !std::isfinite(numbers[i]) || numbers[i] < 0
            || (i > 0 && i < 5 && numbers[i] > 255))
            return std::nullopt;
    }
    QJMirrorFont font;
    // Splits the CSS family list at commas and strips one pair of matching quotes: "Georgia",
    // serif gives Georgia and serif.
    for (QString family : fields.at(0).toString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        family = family.trimmed();
        if (family.size() >= 2 && (family.front() == u'"' || family.front() == u'\'') && family.back() == family.front())
            family = family.sliced(1, family.size() - 2);
        if (!family.isEmpty())
            font.families.append(family);
    }
    font.pixelSize = numbers[0];
    font.colour = QColor(int(numbers[1]), int(numbers[2]), int(numbers[3]), int(numbers[4]));
    font.lineHeight = numbers[5];
    font.insets = QMarginsF(numbers[6], numbers[7], numbers[8], numbers[9]);
    return font;
}

std::optional<QJMirrorElement> QJLayoutMirror::readElement(const QJsonValue &value, int defaultOrder,
                                                           bool needsOrder, QString *error)
{
    if (!value.isObject()) {
        *error = QStringLiteral("an element is not an object");
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    QJMirrorElement element;
    // The id is the hash key and the parent reference of the child lists, so it must be present
    // and non-empty; the other text fields may be absent.
    if (!readString(object, "id", &element.id, true) || element.id.isEmpty()) {
        *error = QStringLiteral("an element has no id");
        return std::nullopt;
    }
    if (!readString(object, "uid", &element.uid, false) || !readString(object, "tag", &element.tag, false)
        || !readString(object, "class", &element.className, false)
        || !readString(object, "parent", &element.parentId, false)) {
        *error = QStringLiteral("element %1 has a field that is not text").arg(element.id);
        return std::nullopt;
    }
    double box[4];
    if (!readNumbers(object.value(QLatin1String("box")), 4, box) || box[2] < 0 || box[3] < 0) {
        *error = QStringLiteral("element %1 has no valid box").arg(element.id);
        return std::nullopt;
    }
    element.box = QRectF(box[0], box[1], box[2], box[3]);
    const QJsonValue font = object.value(QLatin1String("font"));
    if (!font.isUndefined()) {
        // An absent font leaves none; a font that is present but invalid refuses the whole element
        // instead of dropping the font.
        element.font = readFont(font);
        if (!element.font) {
            *error = QStringLiteral("element %1 has an invalid font").arg(element.id);
            return std::nullopt;
        }
    }
    // In a full snapshot, an element without an order takes its index in the elements array; a
    // delta lists only some elements, so there every element must carry its order.
    element.order = defaultOrder;
    const QJsonValue order = object.value(QLatin1String("order"));
    if (!order.isUndefined()) {
        if (!readCount(order, &element.order)) {
            *error = QStringLiteral("element %1 has an invalid order").arg(element.id);
            return std::nullopt;
        }
    } else if (needsOrder) {
        *error = QStringLiteral("element %1 has no order").arg(element.id);
        return std::nullopt;
    }
    return element;
}

void QJLayoutMirror::applySnapshot(const QJsonObject &message)
{
    const QString kind = message.value(QLatin1String("kind")).toString();
    const bool full = kind == QLatin1String("full");
    QString error;
    const QJsonValue generationValue = message.value(QLatin1String("generation"));
    const double generation = generationValue.toDouble(-1);
    // A missing kind reads as empty text and is reported as unknown kind ""; generations must be
    // whole numbers up to 2^53, so the quint64 cast below is exact.
    if (!full && kind != QLatin1String("delta"))
        error = QStringLiteral("unknown kind \"%1\"").arg(kind);
    else if (!generationValue.isDouble() || generation < 0 || generation > kMaxExactInteger
             || generation != std::floor(generation))
        error = QStringLiteral("invalid generation");
    else if (!full && !m_hasSnapshot)
        error = QStringLiteral("a delta before any full snapshot");
    if (!error.isEmpty()) {
        QJLog::log("applySnapshot", error);
        return;
    }
    // This check applies only once a snapshot is held, so the first full message is taken at any
    // generation, 0 included; a full message at the current generation is ignored like a stale
    // delta.
    if (m_hasSnapshot && quint64(generation) <= m_generation)
        return;

    const auto frame = readFrame(message, &error);
    const QJsonValue elementsValue = message.value(QLatin1String("elements"));
    const QJsonValue removedValue = message.value(QLatin1String("removed"));
    const QJsonValue shiftsValue = message.value(QLatin1String("shifts"));
    // Checked only when the frame parsed, so the frame's error is kept; shifts may be absent, and
    // only a delta may carry them.
    if (frame && !elementsValue.isArray())
        error = QStringLiteral("elements must be an array");
    else if (frame && !full && !removedValue.isUndefined() && !removedValue.isArray())
        error = QStringLiteral("removed must be an array");
    else if (frame && !shiftsValue.isUndefined() && (full || !shiftsValue.isArray()))
        error = QStringLiteral("shifts must be an array, and only in a delta");

    // Everything is read before anything changes, so a bad message leaves the
    // last snapshot whole.
    QList<QJMirrorElement> incoming;
    QStringList removed;
    QList<Shift> shifts;
    if (error.isEmpty())
        shifts = readShifts(shiftsValue.toArray(), &error);
    if (error.isEmpty()) {
        const QJsonArray elements = elementsValue.toArray();
        incoming.reserve(elements.size());
        for (int i = 0; i < elements.size() && error.isEmpty(); ++i) {
            if (auto element = readElement(elements.at(i), i, !full, &error))
                incoming.append(*element);
        }
        // In a full snapshot, removed is not type-checked: a non-array reads as empty here, and
        // any ids it holds are removed from the already cleared map.
        for (const QJsonValue &id : removedValue.toArray()) {
            if (!id.isString()) {
                error = QStringLiteral("removed holds a value that is not an id");
                break;
            }
            removed.append(id.toString());
        }
    }
    if (!error.isEmpty()) {
        QJLog::log("applySnapshot", error);
        return;
    }

    // Any removal, any new element, or any change of order, parent or uid makes the indexes stale;
    // a delta that only changes box, class, tag or font keeps them and skips the sort.
    const bool rebuild = full || !keepsIndexes(incoming, removed);
    // Before the other changes: a shift names elements by their place in the
    // document order as it stood, and moving a box touches no index.
    for (const Shift &shift : std::as_const(shifts)) {
        for (qsizetype i = shift.first; i < shift.first + shift.count; ++i)
            m_elements.find(m_documentOrder.at(i)->id)->box.translate(shift.by);
    }
    if (full)
        m_elements.clear();
    for (const QString &id : std::as_const(removed))
        m_elements.remove(id);
    // An insert may move the hash's storage, but only elements absent before reach the insert
    // branch, and each of those already made keepsIndexes false, so the pointers are rebuilt
    // below.
    for (const QJMirrorElement &element : std::as_const(incoming)) {
        // Assigned in place where it exists: the order list points at the values.
        const auto present = m_elements.find(element.id);
        if (present != m_elements.end())
            *present = element;
        else
            m_elements.insert(element.id, element);
    }
    m_generation = quint64(generation);
    m_hasSnapshot = true;
    m_lastWasFull = full;
    m_scroll = frame->scroll;
    m_contentSize = frame->contentSize;
    m_viewport = frame->viewport;
    if (rebuild)
        rebuildIndexes();
    // Emitted only after the indexes match m_elements, so a listener may read at once.
    emit changed(m_generation);
}

QList<QJLayoutMirror::Shift> QJLayoutMirror::readShifts(const QJsonArray &values, QString *error) const
{
    QList<Shift> shifts;
    shifts.reserve(values.size());
    // Runs in document order that do not overlap, so that nothing moves twice.
    qsizetype end = 0;
    // Each shift must start at or after the end of the one before, so the shifts come in ascending
    // order.
    for (const QJsonValue &value : values) {
        const QJsonObject object = value.toObject();
        int order = 0;
        int count = 0;
        double by[2];
        if (!value.isObject() || !readCount(object.value(QLatin1String("order")), &order)
            || !readCount(object.value(QLatin1String("count")), &count) || count == 0
            || !readNumbers(object.value(QLatin1String("by")), 2, by)) {
            *error = QStringLiteral("a shift needs an order, a count above 0 and a pair of numbers");
            return {};
        }
        // Orders are not always the places in the list (the page need not
        // number from 0), so the run is looked up and must be whole.
        const auto first = std::lower_bound(m_documentOrder.cbegin(), m_documentOrder.cend(), order,
                                            [](const QJMirrorElement *e, int k) { return e->order < k; });
        const qsizetype place = first - m_documentOrder.cbegin();
        // Example: with orders [3, 4, 5, 7], order 4 count 2 finds place 1, ends on order 5 and
        // becomes Shift{1, 2}; order 5 count 2 ends on order 7, which is not 5 + 1, so the whole
        // list is refused.
        if (place < end || place + count > m_documentOrder.size()
            || m_documentOrder.at(place + count - 1)->order - order != count - 1
            || (*first)->order != order) {
            *error = QStringLiteral("shift of %1 elements from order %2 does not match the elements known or overlaps another")
                         .arg(count)
                         .arg(order);
            return {};
        }
        end = place + count;
        shifts.append(Shift{place, count, QPointF(by[0], by[1])});
    }
    return shifts;
}

bool QJLayoutMirror::keepsIndexes(const QList<QJMirrorElement> &incoming, const QStringList &removed) const
{
    if (!removed.isEmpty())
        return false;
    for (const QJMirrorElement &element : incoming) {
        const auto present = m_elements.constFind(element.id);
        if (present == m_elements.cend() || present->order != element.order || present->parentId != element.parentId
            || present->uid != element.uid)
            return false;
    }
    return true;
}

void QJLayoutMirror::rebuildIndexes()
{
    m_documentOrder.clear();
    m_documentOrder.reserve(m_elements.size());
    for (const QJMirrorElement &element : std::as_const(m_elements))
        m_documentOrder.append(&element);
    // Ties in order fall back to id, so the sorted list does not depend on the hash's iteration
    // order.
    std::sort(m_documentOrder.begin(), m_documentOrder.end(), [](const QJMirrorElement *a, const QJMirrorElement *b) {
        return a->order != b->order ? a->order < b->order : a->id < b->id;
    });
    m_childIds.clear();
    m_uidIds.clear();
    for (const QJMirrorElement *element : std::as_const(m_documentOrder)) {
        // Top-level elements gather under the empty parent id, which is how children("") finds
        // them; each list keeps document order because it is filled in this sorted pass.
        m_childIds[element->parentId].append(element->id);
        if (!element->uid.isEmpty())
            m_uidIds[element->uid].append(element->id);
    }
    QHash<QString, int> depths;
    m_depthInOrder.clear();
    m_depthInOrder.reserve(m_documentOrder.size());
    for (const QJMirrorElement *element : std::as_const(m_documentOrder))
        m_depthInOrder.append(depthOf(element->id, depths));
}

int QJLayoutMirror::depthOf(const QString &id, QHash<QString, int> &depths) const
{
    // Climbs to the first element whose depth is known (or the top), then fills
    // in the chain. A parent loop from a broken report counts as the top.
    QList<QString> chain;
    QString current = id;
    int base = 0;
    // Example: for a under b, b under c and c under "", with no depths known, the climb passes a,
    // b and c and stops at the unknown "", so c gets 0, b 1 and a 2; a later d under b stops at
    // b's known 1 and gets 2.
    while (true) {
        const auto known = depths.constFind(current);
        if (known != depths.cend()) {
            base = *known + 1;
            break;
        }
        const auto element = m_elements.constFind(current);
        // A parent id that names no reported element ends the climb as the top does.
        if (element == m_elements.cend() || chain.contains(current))
            break;
        chain.append(current);
        current = element->parentId;
    }
    for (qsizetype i = chain.size() - 1; i >= 0; --i)
        depths.insert(chain.at(i), base++);
    return depths.value(id);
}

std::optional<QJMirrorElement> QJLayoutMirror::element(const QString &id) const
{
    const auto found = m_elements.constFind(id);
    if (found == m_elements.cend())
        return std::nullopt;
    return *found;
}

QList<QJMirrorElement> QJLayoutMirror::elementsWithUid(const QString &uid) const
{
    QList<QJMirrorElement> result;
    for (const QString &id : m_uidIds.value(uid))
        result.append(m_elements.value(id));
    return result;
}

QList<QJMirrorElement> QJLayoutMirror::children(const QString &id) const
{
    QList<QJMirrorElement> result;
    for (const QString &childId : m_childIds.value(id))
        result.append(m_elements.value(childId));
    return result;
}

std::optional<QJMirrorElement> QJLayoutMirror::hitTest(QPointF documentPoint) const
{
    const QJMirrorElement *best = nullptr;
    int bestDepth = -1;
    // Document order, so an equally deep later element replaces an earlier one.
    for (qsizetype i = 0; i < m_documentOrder.size(); ++i) {
        const QJMirrorElement *candidate = m_documentOrder.at(i);
        if (boxHolds(candidate->box, documentPoint) && m_depthInOrder.at(i) >= bestDepth) {
            best = candidate;
            bestDepth = m_depthInOrder.at(i);
        }
    }
    if (!best)
        return std::nullopt;
    return *best;
}
