#pragma once

// The framework's exported entry points for the editing preview of a page
// built through the page entry points (QJPageEntryPoints.h). The loader
// reaches them with dlsym; the typedef below names the signature for its side.

struct QJPageHandle;

extern "C" {
// The page root's whole editing-preview body (the markup the editor loads),
// rendered from the nodes' preview caches; a root built just before answers
// from cold caches. Null with *error set when the page has no root. The
// caller frees the text with QJCairnsKitFreeText.
char *QJCairnsKitPagePreviewHTML(QJPageHandle *page, char **error);
}

using QJCairnsKitPagePreviewHTMLFunction = char *(*)(QJPageHandle *page, char **error);
