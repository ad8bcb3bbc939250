/*
 * Answers a page handle's editing-preview markup: after loading finishes, it fails with a message
 * when the handle, its page or its root is missing, else copies the root's preview parts.
 */
#include "framework/QJPreviewEntryPoints.h"

#include "framework/QJEntryPoints.h"
#include "framework/QJEntryPointSupport.h"
#include "framework/QJPageHandle.h"
#include "nodes/QJTopNode.h"

QJ_EXPORT char *QJCairnsKitPagePreviewHTML(QJPageHandle *page, char **error)
{
    QJEntryPointSupport::finishLoading();
    if (error)
        *error = nullptr;
    if (!page || !page->page || !page->root)
        return QJEntryPointSupport::fail(error, QStringLiteral("the page has no root to preview"));
    return QJEntryPointSupport::copyText(page->root->previewHTMLParts());
}
