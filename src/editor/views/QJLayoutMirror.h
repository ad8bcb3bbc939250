#pragma once

#include <QColor>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

// The text style the preview draws an element's content in, as the engine
// computed it: its font families as written in CSS ("Georgia", serif), its
// size in pixels, its colour, the height of its lines and where its text
// stands inside the element's box.
struct QJMirrorFont
{
    QStringList families;
    double pixelSize = 0;
    QColor colour;
    // Pixels from one line to the next; 0 where the page leaves it to the face.
    double lineHeight = 0;
    // Padding and border on each side, between the box and its text.
    QMarginsF insets;
};

// One element of the preview as the page script last reported it.
struct QJMirrorElement
{
    QString id;
    QString uid;
    QString tag;
    QString className;
    QString parentId;
    QRectF box; // document coordinates
    int order = 0; // document order
    // Reported for the elements that hold a text or picture element's content.
    std::optional<QJMirrorFont> font;
};

// The editor's synchronous view of the preview's layout. The web engine only
// answers DOM reads asynchronously, so the page script reports every element
// with an id or a "tag" attribute (a full snapshot after a load, then deltas of
// what changed) and the editor's hit tests and box reads are answered here.
// A read sees a write once the snapshot that follows the write is back.
//
// Messages come from the page and are outside input: a malformed one is logged
// and ignored whole, leaving the last good snapshot in place.
class QJLayoutMirror : public QObject
{
    Q_OBJECT

public:
    explicit QJLayoutMirror(QObject *parent = nullptr);

    // Takes a "full" or "delta" message; one whose generation is not above the
    // last one taken is ignored (a late answer to an earlier write).
    void applySnapshot(const QJsonObject &message);

    quint64 generation() const { return m_generation; }
    // True when the last snapshot taken was a full one (the document was
    // loaded or reloaded, so the editor's earlier writes are gone).
    bool lastSnapshotWasFull() const { return m_lastWasFull; }
    QPointF scrollPosition() const { return m_scroll; }
    QSizeF contentSize() const { return m_contentSize; }
    QSizeF viewportSize() const { return m_viewport; }

    qsizetype size() const { return m_elements.size(); }
    std::optional<QJMirrorElement> element(const QString &id) const;
    // In document order.
    QList<QJMirrorElement> elementsWithUid(const QString &uid) const;
    // The elements whose nearest reported ancestor is id ("" for the top), in
    // document order.
    QList<QJMirrorElement> children(const QString &id) const;
    // The deepest element whose box holds the point, the later in document
    // order where two are equally deep; none outside every box.
    std::optional<QJMirrorElement> hitTest(QPointF documentPoint) const;

signals:
    void changed(quint64 generation);

private:
    struct Frame
    {
        QPointF scroll;
        QSizeF contentSize;
        QSizeF viewport;
    };

    // The elements at places first .. first + count - 1 of the document order
    // moved by `by`.
    struct Shift
    {
        qsizetype first;
        qsizetype count;
        QPointF by;
    };

    static std::optional<Frame> readFrame(const QJsonObject &message, QString *error);
    static std::optional<QJMirrorFont> readFont(const QJsonValue &value);
    static std::optional<QJMirrorElement> readElement(const QJsonValue &value, int defaultOrder, bool needsOrder,
                                                      QString *error);
    QList<Shift> readShifts(const QJsonArray &values, QString *error) const;
    // True when a delta only changes fields of elements already present that
    // no index depends on (a class or box write), so no rebuild is needed.
    bool keepsIndexes(const QList<QJMirrorElement> &incoming, const QStringList &removed) const;
    void rebuildIndexes();
    int depthOf(const QString &id, QHash<QString, int> &depths) const;

    QHash<QString, QJMirrorElement> m_elements;
    // Derived from m_elements whenever an element is added or removed or its
    // order, parent or uid changes. The pointers stay valid until then.
    QList<const QJMirrorElement *> m_documentOrder;
    QList<int> m_depthInOrder;
    QHash<QString, QList<QString>> m_childIds;
    QHash<QString, QList<QString>> m_uidIds;

    quint64 m_generation = 0;
    bool m_hasSnapshot = false;
    bool m_lastWasFull = false;
    QPointF m_scroll;
    QSizeF m_contentSize;
    QSizeF m_viewport;
};
