#pragma once

#include "QJDisplayPage.h"
#include "page/QJSandwich.h"
#include "page/QJSandwichImageStore.h"
#include "nodes/QJNodeImage.h"

#include <QImage>
#include <QTemporaryDir>

#include <memory>

// A page shown in the editor whose first block is the built-in image block
// showing a picture of one colour, and whose second is a sample panel. The
// picture is kept in a document store of the page's own, as a host document
// keeps it.
class QJPicturePage
{
public:
    QJPicturePage(QColor colour, QSize size) : shown(page(colour, size)) {}
    ~QJPicturePage() { sandwich->cleanup(); }

    // The picture's colour in the screenshot's pixels inside the rectangle
    // (the widget's coordinates).
    static int countColour(const QImage &shot, const QRect &rect, QColor colour)
    {
        const qreal ratio = shot.devicePixelRatio();
        int count = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QPoint pixel(int(x * ratio), int(y * ratio));
                if (shot.rect().contains(pixel) && isColour(shot.pixel(pixel), colour))
                    ++count;
            }
        }
        return count;
    }
    // The element's box in the preview, from the layout mirror.
    QRect box(const std::shared_ptr<QJNode> &node) const
    {
        const auto element = shown.webView->layoutMirror().element(node->innerElementId());
        return element ? element->box.toAlignedRect() : QRect();
    }

    std::shared_ptr<QJSandwich> sandwich = QJSandwich::make();
    std::shared_ptr<QJSandwichImageStore> store = std::make_shared<QJSandwichImageStore>(sandwich);
    std::shared_ptr<QJNodeImage> image;
    QJDisplayPage shown;

private:
    std::shared_ptr<QJTopNode> page(QColor colour, QSize size)
    {
        // Loads the sample blocks.
        QJDisplayPage::samplePage(QStringLiteral("home"));
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("stone.png"));
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        EXPECT_TRUE(picture.save(path, "PNG"));

        auto root = QJNode::make<QJTopNode>();
        root->setSandwichController(store);
        const auto block = QJNode::nodeWithSliceUid(QStringLiteral("image"));
        EXPECT_NE(block, nullptr);
        if (!block)
            return root;
        block->populateTemplate();
        root->addNode(block);
        image = std::dynamic_pointer_cast<QJNodeImage>(block->firstChild());
        EXPECT_NE(image, nullptr);
        if (image) {
            image->setImageName(store->addImage(QUrl::fromLocalFile(path)));
            image->autoScale();
        }
        auto panel = QJNode::nodeWithSliceUid(QStringLiteral("org.example.cairns.panel"));
        EXPECT_NE(panel, nullptr);
        if (panel) {
            panel->populateTemplate();
            panel->setValueForKeyPath(150, QStringLiteral("custom.minHeight"));
            root->addNode(panel);
        }
        return root;
    }
};
