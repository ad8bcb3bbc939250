#pragma once

#include "foundation/QJAcceptedClasses.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

class QJArchiveClassRegistry;

// The keyed form of styled text (QJStyledText), in the platform's
// attributed-string layout:
//   class  "NSAttributedString" (written) or "NSMutableAttributedString" (read too)
//   "NSString"        the characters: a string, or an object with "NS.string"
//   "NSAttributes"    one dictionary when a single run covers the text, else a
//                     list of the distinct dictionaries
//   "NSAttributeInfo" data of pairs (run length in UTF-16 units, index into the
//                     list), each an unsigned base-128 integer, low group first;
//                     absent when there is a single dictionary
// Attribute values are read with the archiver's codecs (strings, numbers,
// colours, links, URLs); fonts, paragraph styles, attachments and every class
// this build does not know stay opaque objects that write back their own keys
// unchanged. It lives in the host layer because the colours it reads are
// QColor; the value type itself stays in the foundation.
class QJStyledTextCoding
{
public:
    static bool registerCoding(QJArchiveClassRegistry &registry);

    // The pairs of an "NSAttributeInfo": none when an integer runs past the
    // data or past 63 bits.
    static std::optional<std::vector<std::pair<quint64, quint64>>> decodeAttributeInfo(const QByteArray &data);
    static QByteArray encodeAttributeInfo(const std::vector<std::pair<quint64, quint64>> &pairs);

    // What an attribute value may be: property-list values, colours, links and
    // URLs, with unknown classes kept opaque. Stored settings and global values
    // hold the same kinds, so the document store reads them with this set too.
    static QJAcceptedClasses hostValueClasses();
};
