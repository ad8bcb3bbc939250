#pragma once

#include <memory>

class QJTopNode;

// The page editor as the page model reaches it. The editor implements it; the
// model declares it so that it runs, and is tested, without a display.
class QJPreviewEditor
{
public:
    virtual ~QJPreviewEditor() = default;

    // The page root shown in the editor; none before a page is loaded.
    virtual std::shared_ptr<QJTopNode> root() const = 0;
};
