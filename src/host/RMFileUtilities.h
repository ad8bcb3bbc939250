#pragma once

#include <QString>

// The host's temporary files. Both make what they name at once, so no other
// process can take the name between the answer and its use.
namespace RMFileUtilities {

// A new folder (mode 0700) made from a template whose last six characters are
// "XXXXXX". A relative template is taken inside the system temporary folder
// (QDir::tempPath(), which follows TMPDIR). Answers the folder's path, or null
// with a log line when the folder cannot be made.
QString temporaryDirectoryWithTemplate(const QString &pathTemplate);

// A new empty file (mode 0600) in the system temporary folder, named the
// prefix, six random characters and, when the extension is not empty, "." and
// the extension. Answers its path, or null with a log line when the file cannot
// be made; a prefix or extension holding "/" or NUL is refused.
QString temporaryFilenameWithPrefix(const QString &prefix, const QString &extension);

} // namespace RMFileUtilities
