#pragma once

// A problem the framework found in a page's input while it built or published
// the page, as it crosses to the loader: the publish outputs and a page root's
// build hand over a list of them. The loader owns the list and the framework
// fills it in place, built against the same Qt Core, as with the outputs
// (framework/QJPublishOutput.h). Qt Core only.

#include <QString>
#include <QStringList>

struct QJPublishProblem
{
    // What went wrong, as the framework's own problems (QJProblem) tell it, in
    // the same order. Log stands for any other line logged meanwhile, which
    // the loader shows as it is.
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
        // A cloud address that could not be had (`file` the address, `value` why).
        CloudRead,
    };

    Kind kind = Kind::Log;
    // The log line.
    QString text;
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
    // A child: its element kind or block uid, and its position among the
    // node's children (-1 for none).
    QString child;
    qsizetype position = -1;
    // A file a block names, and the block's bundle folder; a picture a page
    // file names.
    QString file;
    QString bundle;
    // The names the wrong one may have been meant as.
    QStringList candidates;
};
