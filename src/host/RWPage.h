#pragma once

#include <QString>

#include <memory>

class RWTextViewPluginClient;

// The host's page: the entry of the site that a plug-in page object edits.
class RWPage
{
public:
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    // The host's unique id of the page; the plug-in page answers it as uniqueID.
    QString pageID() const { return m_pageID; }
    void setPageID(const QString &pageID) { m_pageID = pageID; }
    // The page's folder relative to the site root, "/"-separated.
    QString location() const { return m_location; }
    void setLocation(const QString &location) { m_location = location; }
    // The published file's name, e.g. "index.html".
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }

private:
    QString m_title;
    QString m_pageID;
    QString m_location;
    QString m_fileName;
};

// The host page of a plug-in page object; null for none.
std::shared_ptr<RWPage> RWPageForPlugin(const RWTextViewPluginClient *plugin);
