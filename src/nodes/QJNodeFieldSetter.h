#pragma once

#include <QString>
#include <QVariant>

#include <optional>

class QJNode;

// Sets a node field by its name for outside text: placeholder arguments, and
// callers that name fields freely. Only a field of the node's key-path table
// takes a value, converted by the table; any other name (a key path with a
// ".", a read-only field, an unknown name) is refused and logged by the node,
// and the caller goes on.
class QJNodeFieldSetter
{
public:
    // With a bundle folder, a value bound for a URL field must name a file
    // inside that folder (else it is dropped with a log line). liveEffects
    // chooses the key-path setter with its preview work, or the one without.
    static void setFieldNamed(QJNode &node, const QVariant &value, const QString &name, bool liveEffects,
                              const std::optional<QString> &bundleFolder);
};
