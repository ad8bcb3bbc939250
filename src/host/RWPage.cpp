/*
 * Finds a plug-in page object's host page; a null plug-in gives null.
 */
#include "host/RWPage.h"

#include "host/RWTextViewPluginClient.h"

std::shared_ptr<RWPage> RWPageForPlugin(const RWTextViewPluginClient *plugin)
{
    return plugin ? plugin->hostPage() : nullptr;
}
