#pragma once

#include <QString>

#include <optional>

// A block bundle in the library whose definition (Contents/Info.plist) cannot
// be read, found by the block type it was meant to hold: the identifier its
// file still shows before the damage (an XML file cut short). A page that
// names that block type is told what is wrong with the bundle, not offered
// another block type that happens to be spelt alike.
struct QJUnreadableBundle
{
    QString bundle;
    QString file;
    QString reason;

    // The first such bundle of the library's paths meant to hold `uid`; none
    // when no unreadable definition shows that identifier.
    static std::optional<QJUnreadableBundle> meantFor(const QString &uid);
};
