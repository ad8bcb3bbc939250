#include "QJSaveFile.h"

#include <QSaveFile>

bool QJSaveFile::commit(QSaveFile &file)
{
    // A write the system takes only in part answers no reason; the rest,
    // written again, is refused with one.
    return (file.flush() || file.flush()) && file.commit();
}
