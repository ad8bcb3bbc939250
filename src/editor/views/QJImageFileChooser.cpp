/*
 * Chooses the first dropped file that may be imported as a picture. Each path is tested by
 * extension, then by content. It must exist and be a regular file. At the size limit or above, it
 * needs a yes from the installed question or from a message box.
 */
#include "editor/views/QJImageFileChooser.h"

#include "foundation/QJLog.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMessageBox>
#include <QPushButton>

namespace {

QJImageFileChooser::Question &installedQuestion()
{
    static QJImageFileChooser::Question question;
    return question;
}

} // namespace

void QJImageFileChooser::setQuestion(Question question)
{
    installedQuestion() = std::move(question);
}

bool QJImageFileChooser::isImageFile(const QString &path)
{
    // The extension is lower-cased and compared with the formats the image plugins read; an
    // unknown or missing extension falls through to reading the content.
    const QByteArray extension = QFileInfo(path).suffix().toLower().toLatin1();
    if (!extension.isEmpty() && QImageReader::supportedImageFormats().contains(extension))
        return true;
    // There are no type codes here: the content decides.
    return !QImageReader::imageFormat(path).isEmpty();
}

int QJImageFileChooser::askAboutLargeImage(qint64 megabytes)
{
    // An installed question replaces the dialog entirely.
    if (installedQuestion())
        return installedQuestion()(megabytes);
    QMessageBox box;
    box.setText(QStringLiteral("Import large image?"));
    box.setInformativeText(QStringLiteral("This image is very large (%1 MB).It would be more efficient to scale this "
                                          "image before importing it.")
                               .arg(megabytes));
    QPushButton *import = box.addButton(QStringLiteral("Import"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(import);
    box.exec();
    // Closing the box without a button leaves no clicked button, which counts as cancel.
    return box.clickedButton() == import ? importAnswer : cancelAnswer;
}

QString QJImageFileChooser::firstImagePathIn(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (!isImageFile(path))
            continue;
        const QFileInfo info(path);
        if (!info.exists()) {
            QJLog::log("firstImagePathIn", QStringLiteral("Error reading image file: %1 does not exist").arg(path));
            continue;
        }
        // Only regular files are read; a folder or device is no picture.
        if (!info.isFile())
            continue;
        // Integer division rounds down: a 51.9 MB file counts as 51 and asks, while a 50.9 MB file
        // counts as 50 and does not.
        const qint64 megabytes = info.size() / 1024 / 1024;
        if (megabytes < largeImageMegabytes || askAboutLargeImage(megabytes) != cancelAnswer)
            return path;
    }
    return QString();
}
