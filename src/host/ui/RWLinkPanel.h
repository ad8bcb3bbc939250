#pragma once

#include "host/RWLink.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QRadioButton;
class RWPage;
class RWTextViewPluginClient;

// Told when the link panel closes with a link; nothing is told on Cancel.
class RWLinkPanelDelegate
{
public:
    virtual ~RWLinkPanelDelegate() = default;
    virtual void panelCompletedWithLink(const RWLink &link) = 0;
};

// The host's link panel: a window-modal sheet over the document window that
// edits one link. A link is either an external address with a title, or a
// page of the same site picked by its title; an internal link carries the
// page's id as its address and the page's title as its title. The delegate
// hears of the link on OK. The panel frees itself when it closes; a delegate
// that goes first closes it (or keeps a guarded pointer and deletes it).
class RWLinkPanel : public QDialog
{
    Q_OBJECT

public:
    using PageList = QList<std::shared_ptr<RWPage>>;

    // A panel for the delegate, editing a link of the plug-in's page; the pages
    // offered are the plug-in's host page until setSitePages names the site's.
    static RWLinkPanel *panelWithDelegate(RWLinkPanelDelegate *delegate, const RWTextViewPluginClient *plugin);

    // The open pages of the site, offered by title in this order.
    void setSitePages(const PageList &pages);
    // Shows the link (none: an empty external address) and opens the panel
    // window-modal over the parent's window; without a parent it is
    // application-modal.
    void presentPanelWithLink(const std::optional<RWLink> &link, QWidget *parent);

    // The link as the form now stands; none for an internal link without a page.
    std::optional<RWLink> link() const;

    // The form's parts, for the host's scripted use and tests.
    QRadioButton *externalButton() const { return m_external; }
    QRadioButton *internalButton() const { return m_internal; }
    QLineEdit *addressField() const { return m_address; }
    QLineEdit *titleField() const { return m_title; }
    QComboBox *pageMenu() const { return m_pages; }

    void accept() override;

private:
    RWLinkPanel(RWLinkPanelDelegate *delegate, QWidget *parent);
    void showLink(const std::optional<RWLink> &link);
    void updateEnabledFields();

    RWLinkPanelDelegate *m_delegate;
    PageList m_sitePages;
    RWLink m_original;
    QRadioButton *m_external;
    QRadioButton *m_internal;
    QLineEdit *m_address;
    QLineEdit *m_title;
    QComboBox *m_pages;
};
