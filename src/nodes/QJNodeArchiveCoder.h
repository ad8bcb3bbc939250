#pragma once

class QJKeyedArchiver;
class QJKeyedUnarchiver;
class QJNode;

// Writes and reads the base keys of a node's keyed archive. Writing follows the
// keys' fixed order; reading takes them group by group, each with the defaults
// and the readings of older archives that group has.
class QJNodeArchiveCoder
{
public:
    static void encode(const QJNode &node, QJKeyedArchiver &coder);
    static void decode(QJNode &node, QJKeyedUnarchiver &coder);

private:
    static void writeIdentity(const QJNode &node, QJKeyedArchiver &coder);
    static void writeLayout(const QJNode &node, QJKeyedArchiver &coder);
    static void writeBoxes(const QJNode &node, QJKeyedArchiver &coder);
    static void writeContent(const QJNode &node, QJKeyedArchiver &coder);

    // The readers that meet image references answer whether one did not resolve.
    static void readIdentity(QJNode &node, QJKeyedUnarchiver &coder);
    static void readFlags(QJNode &node, QJKeyedUnarchiver &coder);
    static bool readBackground(QJNode &node, QJKeyedUnarchiver &coder);
    static void readLayout(QJNode &node, QJKeyedUnarchiver &coder);
    static void readBoxes(QJNode &node, QJKeyedUnarchiver &coder);
    static bool readCustom(QJNode &node, QJKeyedUnarchiver &coder);
    static void readBlockType(QJNode &node);
    static void readGlobals(QJNode &node, QJKeyedUnarchiver &coder);
    static void readChildren(QJNode &node, QJKeyedUnarchiver &coder);
};
