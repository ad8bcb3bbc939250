/*
 * Drives one library tile from its item: texts, badge and layout come from the item and the list
 * delegate, the icon from a background decode posted back to the main thread, and the drag from
 * the item's type, uid and picture. setRepresentedObject is the hub: it drops the old item's
 * observer, swaps the shared alive token so work queued for the old item finds it expired, and
 * watches the new one. Work from other threads touches the controller only on the main thread, and
 * only while the token still locks.
 */
#include "editor/flexlist/QJSliceViewController.h"

#include "editor/flexlist/QJFlexViewDelegate.h"
#include "editor/flexlist/QJIconDecoder.h"
#include "editor/flexlist/QJSliceDrag.h"
#include "editor/flexlist/QJSliceView.h"
#include "foundation/QJScheduler.h"

#include <QMimeData>
#include <QPointer>

namespace {

// Icons are decoded at twice their size: sharp on high-density screens.
constexpr int iconDecodeSide = 2 * QJSliceLayout::iconSize;

// Media items decode from their file path to fit the side; others use their in-memory image,
// passed through when it fits and otherwise scaled down keeping its shape, so an image twice as
// wide as high ends up the full side across and half of it down.
QImage iconOf(const QJSlice &slice)
{
    if (slice.type() == QLatin1String("media"))
        return QJIconDecoder::decodeFitting(slice.imagePath50(), iconDecodeSide);
    const QImage image = slice.image50();
    if (image.width() <= iconDecodeSide && image.height() <= iconDecodeSide)
        return image;
    return image.scaled(iconDecodeSide, iconDecodeSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

QJSliceViewController::~QJSliceViewController()
{
    unwatch();
}

bool QJSliceViewController::initWithRepresentedObject(QJObjectRef object, const QRect &frame)
{
    // The base runs with no object, so the setView and refresh it triggers find nothing to show;
    // the object then goes through the override below, which starts the watching.
    if (!QJViewController::initWithRepresentedObject(nullptr, frame))
        return false;
    setRepresentedObject(std::move(object));
    return true;
}

QWidget *QJSliceViewController::createViewWithFrame(const QRect &frame)
{
    return new QJSliceView(frame);
}

QJSliceView *QJSliceViewController::sliceView() const
{
    return qobject_cast<QJSliceView *>(view());
}

void QJSliceViewController::setUiDelegate(std::weak_ptr<QJFlexViewDelegate> delegate)
{
    m_uiDelegate = std::move(delegate);
    refresh();
}

void QJSliceViewController::setView(QWidget *view)
{
    QJViewController::setView(view);
    // The new view has no icon yet, so the next refresh asks for one again.
    m_iconRequested = false;
    refresh();
}

void QJSliceViewController::setRepresentedObject(QJObjectRef object)
{
    unwatch();
    QJViewController::setRepresentedObject(std::move(object));
    // A fresh token expires the weak copies of the old one, so pending icon and badge work for the
    // previous item is dropped.
    m_alive = std::make_shared<int>(0);
    m_iconRequested = false;
    if (const auto item = slice())
        watch(item);
    refresh();
}

void QJSliceViewController::watch(const std::shared_ptr<QJSlice> &item)
{
    m_watched = item;
    std::weak_ptr<int> alive = m_alive;
    m_watchToken = item->addNeedsUpdateObserver([this, alive](bool) {
        // Update checks change needsUpdate on background threads; the tile
        // hears of it on the main thread.
        QJScheduler::shared().postToMainQueue([this, alive] {
            // Locks only while this controller still shows the same item; otherwise `this` is
            // never touched.
            if (alive.lock())
                refresh();
        });
    });
}

void QJSliceViewController::unwatch()
{
    if (m_watched)
        m_watched->removeNeedsUpdateObserver(m_watchToken);
    m_watched.reset();
    m_watchToken = 0;
}

QJSliceLayout QJSliceViewController::layout() const
{
    const auto delegate = uiDelegate();
    const std::optional<int> columns = delegate ? delegate->columns() : std::nullopt;
    return columns ? QJSliceLayout::forColumns(*columns) : QJSliceLayout::initial();
}

int QJSliceViewController::packItemHeight() const
{
    const auto item = slice();
    if (item && item->hidden())
        return 0;
    return layout().tileHeight;
}

void QJSliceViewController::refresh()
{
    QJSliceView *tile = sliceView();
    const auto item = slice();
    if (!tile || !item)
        return;
    tile->setTitle(item->title());
    tile->setSubtitle(item->subtitle());
    tile->setBadgeShown(item->needsUpdate());
    updateImageLayerContent();
    const auto delegate = uiDelegate();
    // Without a column count the tile keeps the layout it already has.
    if (delegate && delegate->columns())
        tile->setSliceLayout(layout());
}

void QJSliceViewController::updateImageLayerContent()
{
    const auto item = slice();
    // One request per item or view: the flag stays set after the request, so later refreshes do
    // not decode again.
    if (m_iconRequested || !item || !sliceView())
        return;
    m_iconRequested = true;
    std::weak_ptr<int> alive = m_alive;
    // The captured item stays alive for the whole decode, even if the controller lets go of it
    // meanwhile.
    QJScheduler::shared().runInBackground([this, alive, item] {
        const QImage image = iconOf(*item);
        QJScheduler::shared().postToMainQueue([this, alive, image] {
            QJSliceView *tile = alive.lock() ? sliceView() : nullptr;
            if (tile && !image.isNull())
                tile->setIcon(QPixmap::fromImage(image));
        });
    });
}

std::unique_ptr<QDrag> QJSliceViewController::makeDrag() const
{
    const auto item = slice();
    QJSliceView *tile = sliceView();
    if (!item || !tile)
        return nullptr;
    // Parented to the tile, so deleting the tile deletes the drag too.
    auto drag = std::make_unique<QDrag>(tile);
    // The drag takes ownership of the released mime data.
    drag->setMimeData(QJSliceDrag::mimeData(item->type(), item->uid()).release());
    // A missing icon drags without a picture.
    const QImage picture =
        QJSliceDrag::image(QJIconDecoder::decodeFitting(item->imagePath58(), QJSliceDrag::maximumImageSide));
    if (!picture.isNull()) {
        drag->setPixmap(QPixmap::fromImage(picture));
        drag->setHotSpot(QJSliceDrag::hotSpot(picture.size()));
    }
    return drag;
}

void QJSliceViewController::startDrag()
{
    std::unique_ptr<QDrag> drag = makeDrag();
    if (!drag)
        return;
    // The drag runs its own event loop, during which a rebuild may delete
    // the tile and with it the drag: it is watched, never owned here.
    QPointer<QDrag> running = drag.release();
    running->exec(Qt::CopyAction);
    // Null when the drag was deleted during exec; otherwise it is freed once control is back in
    // the event loop.
    if (running)
        running->deleteLater();
}
