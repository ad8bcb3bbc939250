/*
 * Fakes for text-element tests: each answers from fields a test can set and records what it is
 * asked in public lists, so a test configures the fields, runs the element, then reads the lists.
 * The exporter fills the given template by swapping %contentTag% for the text in <b>. The factory
 * hands out that one exporter whichever way it is asked, so every export lands in the same call
 * list. The edit view writes its edited text back into the element when editing stops.
 * TextMarkupSettings installs an in-memory defaults store for as long as it lives.
 */
#pragma once

#include "foundation/QJUserDefaults.h"
#include "host/RMHTML.h"
#include "host/RWPage.h"
#include "host/RWTextViewPluginClient.h"
#include "kit/QJPreviewEditor.h"
#include "nodes/QJCloudClient.h"
#include "nodes/QJGlobalController.h"
#include "nodes/QJNodeText.h"
#include "nodes/QJNodeTextEditView.h"
#include "nodes/QJNodeTextExporterFactory.h"
#include "nodes/QJPagePlugin.h"
#include "nodes/QJTopNode.h"
#include "kit/QJURLOpener.h"

#include <QStringList>
#include <QTemporaryDir>

#include <mutex>

// A page with a host page and a temporary files folder, as the loader sets up
// for an export.
class TextPage : public RWTextViewPluginClient, public QJPagePlugin
{
public:
    QString pageID() const override { return QStringLiteral("p1"); }
    // An empty optional unless the test fills params.
    std::optional<QVariantMap> exportParams() const override { return params; }
    std::shared_ptr<QJPreviewEditor> nodeController() const override { return editor; }
    bool hasDocument() const override { return false; }
    // Both bases declare hostPage; this answers with the RWTextViewPluginClient implementation.
    std::shared_ptr<RWPage> hostPage() const override { return RWTextViewPluginClient::hostPage(); }
    // The QTemporaryDir is created with the page and removed with it, so the folder exists only
    // while the page does.
    QString tempFilesDirectory() const override { return temp.path(); }

    std::optional<QVariantMap> params;
    std::shared_ptr<QJPreviewEditor> editor;
    QTemporaryDir temp;
};

// A page of a document with a global store.
class StorePage : public TextPage
{
public:
    std::shared_ptr<QJGlobalController> globalController() const override { return store; }
    // Each StorePage makes its own controller, so tests do not share a store.
    std::shared_ptr<QJGlobalController> store = std::make_shared<QJGlobalController>();
};

// Records every export and answers the characters in <b>, or fails.
class RecordingExporter : public RMHTML
{
public:
    struct Call
    {
        QString text, toPath, imagesFolder, prefix, htmlTemplate, contentTag;
        const RWPage *page = nullptr;
    };

    // Worked example: template "<p>%body%</p>" with tag "body" and text "hi" gives
    // "<p><b>hi</b></p>". The result is the HTML and an error text, one of them empty.
    RMHTMLExportResult exportAttributedString(const QJStyledText &text, const QString &toPath,
                                              const QString &imagesFolder, const QString &imagePrefix,
                                              const QString &HTMLTemplate, const QString &contentTag,
                                              const RWPage *fromPage) const override
    {
        // The call is recorded before fail is checked, so failed exports show up in calls too.
        calls.append({text.string(), toPath, imagesFolder, imagePrefix, HTMLTemplate, contentTag, fromPage});
        if (fail)
            return {QString(), QStringLiteral("StyledText export failed.")};
        QString html = HTMLTemplate;
        html.replace(u'%' + contentTag + u'%', QStringLiteral("<b>") + text.string() + QStringLiteral("</b>"));
        return {html, QString()};
    }

    // Mutable because the export method is const.
    mutable QList<Call> calls;
    bool fail = false;
};

class RecordingExporterFactory : public QJNodeTextExporterFactory
{
public:
    // Tests set parameterised to false to have the factory report no parameterised exporter.
    bool respondsToParameterisedExporter() const override { return parameterised; }
    std::shared_ptr<RMHTML> exporterWithParameters(const QVariantMap &parameters) const override
    {
        // Records "parameters:<mode>:<filesFolderName>"; a missing key gives empty text, so a map
        // with neither key records "parameters::".
        made << QStringLiteral("parameters:") + parameters.value(QStringLiteral("mode")).toString() + u':'
                    + parameters.value(QStringLiteral("filesFolderName")).toString();
        return exporter;
    }
    std::shared_ptr<RMHTML> plainExporter() const override
    {
        made << QStringLiteral("plain");
        return exporter;
    }

    std::shared_ptr<RecordingExporter> exporter = std::make_shared<RecordingExporter>();
    bool parameterised = true;
    mutable QStringList made;
};

class FakeOpener : public QJURLOpener
{
public:
    // Always reports success and keeps the address as text.
    bool openURL(const QUrl &url) override
    {
        opened << url.toString();
        return true;
    }
    QStringList opened;
};

// Answers from a table of (address, key path) -> value and records every ask;
// any thread.
class FakeCloudClient : public QJCloudClient
{
public:
    // The table key is the address and key path joined by one space; an unknown pair gives an
    // invalid QVariant. The error out-parameter is never set.
    QVariant cloudValueForURL(const QString &address, const QString &keyPath, QString * = nullptr) override
    {
        // Each method holds lock while it touches the lists, so calls from several threads do not
        // interleave their appends.
        std::lock_guard guard(lock);
        asked << address + QLatin1Char(' ') + keyPath;
        return values.value(address + QLatin1Char(' ') + keyPath);
    }
    void clearCloudCachedValueForKey(const QString &address) override
    {
        std::lock_guard guard(lock);
        cleared << address;
    }
    QUrl userPageURL() const override { return QUrl(QStringLiteral("https://cloud.example/me")); }

    std::mutex lock;
    QVariantMap values;
    QStringList asked;
    QStringList cleared;
};

// An in-place editor that records what the element asks of it.
class FakeTextEditView : public QJNodeTextEditView
{
public:
    // The node is held weakly; once it is gone, stopping an edit writes nothing back.
    explicit FakeTextEditView(std::weak_ptr<QJNodeText> node) : m_node(std::move(node)) {}

    void setEditing(bool editing) override
    {
        calls << (editing ? QStringLiteral("start") : QStringLiteral("stop"));
        // Stopping writes the edited text back, as the real editor does.
        if (!editing) {
            if (const auto node = m_node.lock())
                node->setAttributedText(QVariant::fromValue(edited));
        }
    }
    void update() override { calls << QStringLiteral("update"); }
    // A fixed height that tests can compare against.
    float currentHeight() const override { return 42.5f; }
    QJStyledText text() const override { return edited; }
    // Replaces edited, so a later stop writes back this text rather than the default.
    void setText(const QJStyledText &text) override
    {
        calls << QStringLiteral("setText ") + text.string();
        edited = text;
    }

    QStringList calls;
    // What a stop writes back when setText was never called.
    QJStyledText edited{QStringLiteral("typed")};

private:
    std::weak_ptr<QJNodeText> m_node;
};

// The comment, indent and line-break user settings for a scope.
class TextMarkupSettings
{
public:
    // Replaces the process-wide standard store. The destructor resets it to nullptr rather than
    // restoring any earlier store, so only one of these should be alive at a time.
    TextMarkupSettings(bool comments, bool indents, bool linebreaks)
    {
        auto defaults = QJUserDefaults::makeInMemory();
        defaults->setObject(QStringLiteral("cairnsAddHTMLComments"), comments);
        defaults->setObject(QStringLiteral("cairnsAddHTMLIndents"), indents);
        defaults->setObject(QStringLiteral("cairnsAddHTMLLinebreaks"), linebreaks);
        QJUserDefaults::setStandard(defaults);
    }
    ~TextMarkupSettings() { QJUserDefaults::setStandard(nullptr); }
};
