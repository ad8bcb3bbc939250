#pragma once

#include <QString>

// The property model of one definition of the selected node. For now it only
// answers the id rule that turns a property id into a node key path.
class QJProperty
{
public:
    // "" for none or ""; the text between the first and second "###" when the id
    // has one ("default###width" -> "width"); else "custom.<id>".
    static QString keyPathForString(const QString &identifier);
};
