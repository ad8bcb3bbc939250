/*
 * Makes the editor's web profile once, in a function-local static slot, and hands it out; existing
 * reads the same slot without making one.
 */
#include "editor/views/QJEditorProfile.h"

#include "editor/views/QJURLProtocol.h"

#include <QCoreApplication>
#include <QWebEngineProfile>

namespace {

QWebEngineProfile *&profileSlot()
{
    static QWebEngineProfile *profile = nullptr;
    return profile;
}

} // namespace

QWebEngineProfile *QJEditorProfile::shared()
{
    // A reference to the slot, so the assignment below is what every later call sees.
    auto *&profile = profileSlot();
    if (!profile) {
        // Parented to the application: the engine's profiles must go before it does.
        profile = new QWebEngineProfile(QCoreApplication::instance());
        profile->setHttpCacheType(QWebEngineProfile::NoCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        QJURLProtocol::installOn(profile);
    }
    return profile;
}

QWebEngineProfile *QJEditorProfile::existing()
{
    return profileSlot();
}
