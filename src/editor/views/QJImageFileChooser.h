#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Picks the first importable picture of a list of dropped files: a regular
// file that is a picture by its extension, or else by its content. A file of
// 51 MB or more is imported only when the user says so.
class QJImageFileChooser
{
public:
    // The answers of the size question.
    static constexpr int importAnswer = 200;
    static constexpr int cancelAnswer = 100;
    // The first size in whole megabytes (bytes / 1024 / 1024, rounded down)
    // that asks.
    static constexpr qint64 largeImageMegabytes = 51;

    // Asks about a large file of that many megabytes; answers importAnswer or
    // cancelAnswer.
    using Question = std::function<int(qint64 megabytes)>;

    // None when no file is left.
    static QString firstImagePathIn(const QStringList &paths);
    // The question asked from here on; none restores the message box.
    static void setQuestion(Question question);

    static bool isImageFile(const QString &path);

private:
    static int askAboutLargeImage(qint64 megabytes);
};
