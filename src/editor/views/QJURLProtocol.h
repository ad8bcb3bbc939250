#pragma once

#include <QByteArray>
#include <QString>
#include <QWebEngineUrlSchemeHandler>

#include <memory>

class QJMainViewController;
class QJNode;
class QWebEngineProfile;

// Serves the preview's images: "qjcairnspreview:///GUID/UID[/KEY]?BUSTER" names
// a node of the page whose editor controller is registered under GUID. Answers
// are PNG (the web engine shows no TIFF); every failure is a complete answer of
// that type with an empty body. Qt calls the handler on the main thread, where
// the registry and the nodes are read.
class QJURLProtocol : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT

public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    static QByteArray scheme() { return QByteArrayLiteral("qjcairnspreview"); }
    // Declares the scheme to the web engine; before the application object exists.
    static void registerScheme();
    // Installs the handler on the editor's profile once it exists; the
    // arguments are not used.
    static void registerProtocolWithController(QJMainViewController *controller, const QString &uid);
    static void installOn(QWebEngineProfile *profile);

    // The node a raw (percent-encoded) URL path names, and its image key (null
    // without one); none for a missing guid or uid, an unknown guid or uid.
    struct Target
    {
        std::shared_ptr<QJNode> node;
        QString key;
    };
    static Target targetForPath(const QString &encodedPath);
    // The PNG bytes of what the path names; empty when there is no picture.
    static QByteArray imageDataString(const QString &encodedPath);

    void requestStarted(QWebEngineUrlRequestJob *job) override;
};
