/*
 * Declares the preview image scheme to the web engine and serves its requests. registerScheme must
 * run before the application object exists; installOn then attaches at most one handler per
 * profile. For each request, targetForPath resolves the raw path through the controller registry
 * into a node, imageDataString turns that into bytes, and requestStarted replies with them as PNG.
 */
#include "editor/views/QJURLProtocol.h"

#include "editor/controllers/QJMainViewController.h"
#include "editor/views/QJEditorProfile.h"
#include "nodes/QJNode.h"
#include "nodes/QJTopNode.h"

#include <QBuffer>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

void QJURLProtocol::registerScheme()
{
    // For an unknown name schemeByName gives an unnamed scheme, so a matching name means the
    // scheme is already declared.
    if (QWebEngineUrlScheme::schemeByName(scheme()).name() == scheme())
        return;
    QWebEngineUrlScheme preview(scheme());
    preview.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    preview.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(preview);
}

void QJURLProtocol::registerProtocolWithController(QJMainViewController *, const QString &)
{
    if (auto *profile = QJEditorProfile::existing())
        installOn(profile);
}

void QJURLProtocol::installOn(QWebEngineProfile *profile)
{
    if (profile->urlSchemeHandler(scheme()))
        return;
    // The handler is parented to the profile, which owns it from then on.
    profile->installUrlSchemeHandler(scheme(), new QJURLProtocol(profile));
}

QJURLProtocol::Target QJURLProtocol::targetForPath(const QString &encodedPath)
{
    // Split before decoding, so that an encoded "/" stays inside its segment.
    const QStringList parts = encodedPath.split(QLatin1Char('/'));
    // Example: "/g1/u%2F2/k" splits into "", "g1", "u%2F2" and "k", giving guid g1, uid u/2 and
    // key k; an index past the end gives an empty string.
    const auto segment = [&parts](qsizetype index) {
        return index < parts.size() ? QUrl::fromPercentEncoding(parts.at(index).toUtf8()) : QString();
    };
    const QString guid = segment(1);
    const QString uid = segment(2);
    if (guid.isEmpty() || uid.isEmpty())
        return {};
    const auto controller = QJMainViewController::controllerWithUid(guid);
    const auto root = controller ? controller->root() : nullptr;
    if (!root)
        return {};
    // The key stays null unless the path has a fourth segment.
    return {root->childWithUid(uid), parts.size() > 3 ? segment(3) : QString()};
}

QByteArray QJURLProtocol::imageDataString(const QString &encodedPath)
{
    // No node renders a picture for the preview yet: every answer is empty.
    (void)targetForPath(encodedPath);
    return QByteArray();
}

void QJURLProtocol::requestStarted(QWebEngineUrlRequestJob *job)
{
    // The buffer is parented to the job and freed with it; an empty body still completes the
    // reply.
    auto *body = new QBuffer(job);
    body->setData(imageDataString(job->requestUrl().path(QUrl::FullyEncoded)));
    body->open(QIODevice::ReadOnly);
    job->reply(QByteArrayLiteral("image/png"), body);
}
