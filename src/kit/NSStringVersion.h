#pragma once

#include <QString>

namespace NSString {

// Whether the version text `version` is above or equal to `other`: both are
// split at "." and compared position by position over the longer list, a
// missing position counting as 0. A component is valid when it is non-empty
// ASCII digits, compared by value however long; two invalid components are
// equal, and one invalid against a valid one is logged and answers false, as
// does a null `other` (logged) or a null `version`. So A is strictly above B
// when versionIsAbove(A, B) and not versionIsAbove(B, A).
bool versionIsAbove(const QString &version, const QString &other);

} // namespace NSString
