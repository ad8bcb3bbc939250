#pragma once

#include <QDateTime>

class QJArchiveClassRegistry;

// The platform's keyed forms of the foundation's value kinds, following the
// publicly documented keyed-archive layout:
//   lists         NSMutableArray/NSArray          {"NS.objects": [refs]}
//   dictionaries  NSMutableDictionary/NSDictionary {"NS.keys": [refs], "NS.objects": [refs]}
//   dates         NSDate                           {"NS.time": seconds from 2001-01-01 UTC, a real}
//                 (read as a QDateTime where it holds them exactly, else as a QJArchivedDate)
//   the null object NSNull                         {}
//   URLs          NSURL                            {"NS.base": ref or "$null", "NS.relative": ref to text}
//   strings and data are plain scalars; the object forms {"NS.string"} (NSString,
//   NSMutableString), {"NS.bytes"} (NSData) and {"NS.data"} (NSMutableData) are read too.
class QJFoundationArchiveCodecs
{
public:
    static void registerCodecs(QJArchiveClassRegistry &registry);

    static double referenceSeconds(const QDateTime &date);
    // Invalid when the seconds are not finite or beyond any date QDateTime holds.
    static QDateTime dateFromReferenceSeconds(double seconds);
};
