#pragma once

class QSaveFile;

namespace QJSaveFile {

// Commits the file once every byte written to it has reached the system.
// Qt 6.4's QSaveFile::commit() does not check the flush of its own buffer, so
// a file whose few buffered bytes the system refused (a full disk) would be
// committed empty. False leaves the file uncommitted, with the system's
// reason in its errorString().
bool commit(QSaveFile &file);

} // namespace QJSaveFile
