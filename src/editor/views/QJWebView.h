#pragma once

#include "editor/views/QJLayoutMirror.h"
#include "editor/views/QJPreviewSurface.h"

#include <QString>
#include <QWebEngineView>

class QJMirrorBridge;
class QJWebControlView;
class QWebChannel;

// The live preview: a web engine view on the editor's own profile with page
// scripts off. The editor's script runs in its own world, applies the writes
// and reports the layout to the mirror over a web channel. The editing overlay
// lies over the view in a clipping widget and follows the scroll position.
class QJWebView : public QWebEngineView, public QJPreviewSurface
{
    Q_OBJECT

public:
    explicit QJWebView(QWidget *parent = nullptr);
    ~QJWebView() override;

    // Before the application object. An engine told to draw without the GPU
    // ("--disable-gpu" in QTWEBENGINE_CHROMIUM_FLAGS) hands its frames over as
    // images: the window then draws them as images too. Composed through GL,
    // emulated on the processor, every repaint of the window (a toolbar
    // button, a typed key) would upload and compose all of it again, and the
    // preview's report would wait behind that. A backend the user chose wins.
    static void chooseDrawing();

    // setHtml takes documents up to this size; larger ones load from a file.
    static constexpr qsizetype maximumInlineDocument = 2 * 1024 * 1024 - 1024;

    QWidget *widget() override { return this; }
    void setController(QJMainViewController *controller) override;
    void loadDocument(const QString &html, const QUrl &baseUrl) override;
    void runWrites(const QJsonArray &writes) override;
    void redraw() override;
    bool hasDocument() const override { return m_hasDocument; }
    QPointF scrollPosition() const override;
    void scrollTo(QPointF position) override;
    QSizeF contentsSize() const override;
    QSizeF viewportSize() const override;
    void placeOverlay() override;

    QWidget *overlay() override;
    const QJLayoutMirror *mirror() const override { return &m_mirror; }
    QJLayoutMirror &layoutMirror() { return m_mirror; }
    QJWebControlView *controlView() const { return m_controlView; }
    // The channel object the script reports through.
    QJMirrorBridge *bridge() const { return m_bridge; }
    QWidget *clipView() const { return m_clip; }

signals:
    // A load finished (after the controller was told).
    void documentLoaded(bool ok);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void installScripts();
    void loadStarted();
    void loadFinishedWith(bool ok);
    void removeLoadFile();

    QJMainViewController *m_controller = nullptr;
    QJLayoutMirror m_mirror;
    QWebChannel *m_channel = nullptr;
    QJMirrorBridge *m_bridge = nullptr;
    QWidget *m_clip = nullptr;
    QJWebControlView *m_controlView = nullptr;
    QString m_loadFile;
    bool m_hasDocument = false;
    // Writes that come before the first document or while one loads wait
    // for its script.
    bool m_loading = false;
    QJsonArray m_heldWrites;
};
