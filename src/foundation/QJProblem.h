#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// A problem with a page's input, told in the terms its author knows: what is
// wrong, the block (uid and title) and the key, child or file concerned.
// Reporting one also writes its log line, so the developer log misses nothing.
struct QJProblem
{
    // What went wrong. Log stands for any other log line written while a
    // capture runs.
    enum class Kind {
        Log,
        MissingBlockType,
        UndefinedKey,
        ChildWithoutPlace,
        RefusedFile,
        RefusedValue,
        RefusedPicture,
        // A field key ("default###name") naming no field the node has.
        UndefinedField,
        UnfitValue,
        // The picture of `key` could not be written.
        UnwrittenPicture,
        // A cloud address the page reads, or that its runtime would read, could
        // not be had (`file` the address, `value` why).
        CloudRead,
    };

    Kind kind = Kind::Log;
    // The block concerned, or the one an element concerned lies in, and the
    // element's kind ("text", "image", ...) when it is one.
    QString blockUid;
    QString blockTitle;
    QString element;
    QString key;
    // A value refused, described.
    QString value;
    // What a property takes, for a value it cannot take.
    QString expected;
    // A child: its element kind ("text", "image", ...) or block uid, and its
    // position among the node's children.
    QString child;
    qsizetype position = -1;
    // A file a block names, and the block's bundle folder; a picture a page
    // file names (with `value` saying why it was refused).
    QString file;
    QString bundle;
    // The names the wrong one may have been meant as (block uids, property ids,
    // field names).
    QStringList candidates;
    // The log line.
    QString text;

    // Writes the log line `operation: text` and hands the problem to every capture.
    static void report(const char *operation, QJProblem problem);

    bool operator==(const QJProblem &) const = default;
};

// Collects the problems reported, and every other log line as a problem of
// the kind Log, for the lifetime of the object. A problem's own log line is
// not repeated as a Log problem.
class QJProblemCapture
{
public:
    QJProblemCapture();
    ~QJProblemCapture();
    QJProblemCapture(const QJProblemCapture &) = delete;
    QJProblemCapture &operator=(const QJProblemCapture &) = delete;

    QList<QJProblem> problems() const;
    // The problems, each distinct one once, in the order first reported.
    QList<QJProblem> distinct() const;

    // Shared with the registry of captures that reports reach.
    struct State;

private:
    std::shared_ptr<State> m_state;
};
