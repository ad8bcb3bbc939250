#pragma once

#include <QString>

// Names of published picture files. Names come from bundles and archives, so
// each is one safe file-name component that fits Linux's 255-byte limit with
// its suffix; and the addresses that name them keep a browser from reading
// "%", "#" or "?" as anything but part of the name.
namespace QJOutputFileName {

// `name` through the host's file-name escaper, cut at a character boundary so
// that it fits with `suffix` (".png", "_12.jpg"), then the suffix.
QString fitted(const QString &name, const QString &suffix);

// The file name as an address's last segment: "%", "#" and "?" percent-encoded.
QString addressSegment(const QString &name);

} // namespace QJOutputFileName
