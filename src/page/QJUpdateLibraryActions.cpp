/*
 * Answers each library-list update action by calling QJUpdateScheduler::shared(), which creates a
 * default scheduler on first use. installSlice first turns the uid into a slice.
 */
#include "page/QJUpdateLibraryActions.h"

#include "kit/library/QJSlicesController.h"
#include "page/QJUpdateScheduler.h"

bool QJUpdateLibraryActions::installing() const
{
    return QJUpdateScheduler::shared()->installing();
}

void QJUpdateLibraryActions::installSlice(const QString &uid)
{
    QJUpdateScheduler::shared()->installSlice(QJSlicesController::itemForUid(uid));
}

void QJUpdateLibraryActions::installSlices()
{
    QJUpdateScheduler::shared()->installSlices();
}

void QJUpdateLibraryActions::checkSlices(bool force)
{
    QJUpdateScheduler::shared()->checkSlices(force);
}
