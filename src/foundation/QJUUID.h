#pragma once

#include <QString>

// The system's one UUID generator: upper-case canonical text without braces,
// e.g. "6F9619FF-8B86-D011-B42D-00C04FC964FF".
namespace QJUUID {
QString createString();
}
