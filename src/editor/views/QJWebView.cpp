#include "editor/views/QJWebView.h"

#include "editor/controllers/QJMainViewController.h"
#include "editor/views/QJEditorProfile.h"
#include "editor/views/QJMirrorBridge.h"
#include "editor/views/QJPreviewFonts.h"
#include "editor/views/QJPreviewWrites.h"
#include "editor/views/QJWebControlView.h"
#include "foundation/QJLog.h"
#include "kit/QJFrameworkResources.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include <algorithm>

namespace {

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QJLog::log("QJWebView", QStringLiteral("Could not read the preview script %1.").arg(path));
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

QWebEngineScript editorScript(const QString &name, const QString &source, QWebEngineScript::InjectionPoint point)
{
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(point);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

} // namespace

void QJWebView::chooseDrawing()
{
    const QStringList flags = qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (flags.contains(QLatin1String("--disable-gpu")) && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
}

QJWebView::QJWebView(QWidget *parent) : QWebEngineView(parent)
{
    setPage(new QWebEnginePage(QJEditorProfile::shared(), this));
    auto *settings = page()->settings();
    // Block markup and event attributes never run; the editor's own world does.
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    QJPreviewFonts::apply(*settings);

    m_channel = new QWebChannel(this);
    m_bridge = new QJMirrorBridge(m_mirror, m_channel);
    m_channel->registerObject(QStringLiteral("cairnsMirror"), m_bridge);
    page()->setWebChannel(m_channel, QWebEngineScript::ApplicationWorld);
    installScripts();

    m_clip = new QWidget(this);
    m_clip->setAttribute(Qt::WA_TranslucentBackground);
    m_controlView = new QJWebControlView(m_clip);
    connect(m_controlView, &QJWebControlView::wheelTurned, this, [this](QPoint delta) {
        scrollTo(scrollPosition() - QPointF(delta) / 120.0 * 60.0);
    });
    // The overlay's points are document points; the click road takes window ones.
    connect(m_controlView, &QJWebControlView::pressed, this, [this] {
        if (m_controller)
            m_controller->mouseDown();
    });
    connect(m_controlView, &QJWebControlView::released, this, [this](QPointF point) {
        if (m_controller)
            m_controller->mouseUp(m_controlView->mapTo(window(), point));
    });
    connect(page(), &QWebEnginePage::scrollPositionChanged, this, [this] { placeOverlay(); });
    connect(page(), &QWebEnginePage::contentsSizeChanged, this, [this] { placeOverlay(); });
    connect(this, &QWebEngineView::loadStarted, this, &QJWebView::loadStarted);
    connect(this, &QWebEngineView::loadFinished, this, &QJWebView::loadFinishedWith);
}

QJWebView::~QJWebView()
{
    removeLoadFile();
}

void QJWebView::setController(QJMainViewController *controller)
{
    m_controller = controller;
    m_controlView->setController(controller);
}

void QJWebView::installScripts()
{
    const QString channel = readText(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    const QString mirror = readText(QJFrameworkResources::pathForResource(QStringLiteral("previewMirror"), QStringLiteral("js")));
    auto &scripts = page()->scripts();
    scripts.insert(editorScript(QStringLiteral("qwebchannel"), channel, QWebEngineScript::DocumentCreation));
    scripts.insert(editorScript(QStringLiteral("cairnsMirror"), mirror, QWebEngineScript::DocumentReady));
}

void QJWebView::loadDocument(const QString &html, const QUrl &baseUrl)
{
    // Every load fetches its images anew: the preview addresses' cache-busters
    // do the rest.
    page()->profile()->clearHttpCache();
    removeLoadFile();
    // The old document's script is gone from here on, the new one's not yet there.
    m_loading = true;
    const QByteArray bytes = html.toUtf8();
    if (bytes.size() <= maximumInlineDocument) {
        setHtml(html, baseUrl);
        return;
    }
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/.cairns-preview-XXXXXX.html"));
    file.setAutoRemove(false);
    if (!file.open() || file.write(bytes) != bytes.size()) {
        QJLog::log("loadDocument", QStringLiteral("Could not write the preview document to %1.").arg(file.fileName()));
        file.remove();
        return;
    }
    m_loadFile = file.fileName();
    load(QUrl::fromLocalFile(m_loadFile));
}

void QJWebView::removeLoadFile()
{
    if (!m_loadFile.isEmpty())
        QFile::remove(m_loadFile);
    m_loadFile.clear();
}

void QJWebView::runWrites(const QJsonArray &writes)
{
    // Before the first document the view holds a blank page without the
    // editor's script, and the controller may write before it asks for one.
    if (m_loading || !m_hasDocument) {
        for (const auto &write : writes)
            m_heldWrites.append(write);
        return;
    }
    page()->runJavaScript(QJPreviewWrites::script(writes), QWebEngineScript::ApplicationWorld);
}

void QJWebView::redraw()
{
    // The engine draws the page, frames, hover and drop areas included, each
    // time the page changes: repainting the view here would only compose the
    // whole window again (in software where there is no GPU). What the
    // overlay draws itself are the views over a block edited in place; each
    // repaints its own rectangle, and a move repaints the old and new one.
    for (QWidget *view : m_controlView->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (view->isVisible())
            view->update();
    }
}

QPointF QJWebView::scrollPosition() const
{
    return page()->scrollPosition();
}

void QJWebView::scrollTo(QPointF position)
{
    // The report follows at once: the page's own scroll event may come before
    // the new position is settled.
    page()->runJavaScript(QStringLiteral("window.scrollTo(%1, %2); window.cairnsPreview && cairnsPreview.report();")
                              .arg(position.x())
                              .arg(position.y()),
                          QWebEngineScript::ApplicationWorld);
}

QSizeF QJWebView::contentsSize() const
{
    // The engine reports its size late after a load; the script's report may
    // be there first.
    return page()->contentsSize().expandedTo(m_mirror.contentSize());
}

QSizeF QJWebView::viewportSize() const
{
    return size();
}

void QJWebView::placeOverlay()
{
    m_clip->setGeometry(rect());
    m_clip->raise();
    const QSizeF contents = contentsSize();
    const QSize documentSize(std::max(qRound(contents.width()), width()), std::max(qRound(contents.height()), height()));
    const QPointF scroll = scrollPosition();
    m_controlView->setGeometry(QRect(QPoint(-qRound(scroll.x()), -qRound(scroll.y())), documentSize));
}

QWidget *QJWebView::overlay()
{
    return m_controlView;
}

void QJWebView::resizeEvent(QResizeEvent *event)
{
    QWebEngineView::resizeEvent(event);
    placeOverlay();
    // A new width re-wraps the edited text.
    if (m_controller)
        m_controller->clickRoad().updateEditingNode();
}

void QJWebView::loadStarted()
{
    m_loading = true;
    if (m_controller)
        m_controller->webViewDidStartProvisionalLoad();
}

void QJWebView::loadFinishedWith(bool ok)
{
    removeLoadFile();
    m_hasDocument = true;
    m_loading = false;
    if (!m_heldWrites.isEmpty())
        runWrites(std::exchange(m_heldWrites, QJsonArray()));
    if (m_controller)
        m_controller->webViewDidFinishLoad();
    else
        placeOverlay();
    emit documentLoaded(ok);
}
