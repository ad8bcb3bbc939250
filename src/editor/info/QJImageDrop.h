#pragma once

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>

class QMimeData;
class QJPropertyViewController;

// The image row's well: shows the picture and takes a picture dropped on it,
// from the file manager (file names) or from the media library (its media
// type), the first of the two the drag offers in that order. Media data must
// be a keyed archive whose root is one string, the file's path; files count
// when they are local regular files that are pictures by their extension, or
// else by their content. A drop without a picture fails.
class QJImageDrop : public QLabel
{
    Q_OBJECT

public:
    explicit QJImageDrop(QWidget *parent = nullptr);

    void setController(QJPropertyViewController *controller) { m_controller = controller; }
    QJPropertyViewController *controller() const { return m_controller; }

    // The drag types, in the order they are taken.
    static QStringList dragTypes();
    static bool offersImage(const QMimeData &data);
    // The file URL a drop of the data sets; none when it holds no picture.
    static std::optional<QUrl> imageURLForData(const QMimeData &data);
    // Hands the data's picture to the row; false when there is none.
    bool performDrop(const QMimeData &data);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QPointer<QJPropertyViewController> m_controller;
};
