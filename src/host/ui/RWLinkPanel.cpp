/*
 * Builds and runs the link dialog. The factory makes a parentless panel and seeds its page menu
 * with the plug-in's host page. presentPanelWithLink loads a link into the form and opens it, and
 * the radio pair switches which fields can be edited. accept turns the form back into a link
 * through link() and hands it to the delegate. The menu's items and m_sitePages are filled
 * together, so a menu index is also an index into the list.
 */
#include "host/ui/RWLinkPanel.h"

#include "host/RWPage.h"
#include "host/RWTextViewPluginClient.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

RWLinkPanel *RWLinkPanel::panelWithDelegate(RWLinkPanelDelegate *delegate, const RWTextViewPluginClient *plugin)
{
    // Parentless here; presentPanelWithLink later reparents it to the document window.
    auto *panel = new RWLinkPanel(delegate, nullptr);
    PageList pages;
    // A plug-in without a host page leaves the menu empty.
    if (const auto page = plugin ? plugin->hostPage() : nullptr)
        pages << page;
    panel->setSitePages(pages);
    return panel;
}

RWLinkPanel::RWLinkPanel(RWLinkPanelDelegate *delegate, QWidget *parent)
    : QDialog(parent),
      m_delegate(delegate),
      m_external(new QRadioButton(tr("Address"), this)),
      m_internal(new QRadioButton(tr("Page of this site"), this)),
      m_address(new QLineEdit(this)),
      m_title(new QLineEdit(this)),
      m_pages(new QComboBox(this))
{
    setWindowTitle(tr("Link"));
    // The panel is deleted after it closes, on OK and Cancel alike.
    setAttribute(Qt::WA_DeleteOnClose);
    // The group keeps exactly one of the two kinds checked once one is set.
    auto *kinds = new QButtonGroup(this);
    kinds->addButton(m_external);
    kinds->addButton(m_internal);
    m_address->setPlaceholderText(QStringLiteral("https://"));

    auto *form = new QFormLayout;
    form->addRow(m_external);
    form->addRow(tr("Address:"), m_address);
    form->addRow(tr("Title:"), m_title);
    form->addRow(m_internal);
    form->addRow(tr("Page:"), m_pages);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &RWLinkPanel::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &RWLinkPanel::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Only the external button is watched: because the pair is exclusive, toggling either one also
    // toggles it.
    connect(m_external, &QRadioButton::toggled, this, [this] { updateEnabledFields(); });
    m_external->setChecked(true);
    updateEnabledFields();
}

void RWLinkPanel::setSitePages(const PageList &pages)
{
    m_sitePages.clear();
    m_pages->clear();
    // Null pages are skipped, which keeps the menu and m_sitePages the same length and in the same
    // order.
    for (const auto &page : pages) {
        if (!page)
            continue;
        m_sitePages << page;
        m_pages->addItem(page->title(), page->pageID());
    }
    // With no pages, the user cannot pick the internal kind.
    m_internal->setEnabled(!m_sitePages.isEmpty());
}

void RWLinkPanel::showLink(const std::optional<RWLink> &link)
{
    m_original = link.value_or(RWLink());
    if (link && link->internal()) {
        // The page by its id, else by its title.
        int index = m_pages->findData(link->href());
        if (index < 0)
            index = m_pages->findText(link->title());
        // When neither the id nor the title matches, the index is -1 and the menu shows nothing;
        // link() then answers none.
        m_pages->setCurrentIndex(index);
        m_internal->setChecked(true);
    } else {
        // With no link, the fields get the empty address and title of a default link.
        m_address->setText(m_original.href());
        m_title->setText(m_original.title());
        m_external->setChecked(true);
    }
    updateEnabledFields();
}

void RWLinkPanel::presentPanelWithLink(const std::optional<RWLink> &link, QWidget *parent)
{
    showLink(link);
    if (parent) {
        // Reparented to the parent's top window; setParent replaces the flags, so the current ones
        // are or-ed with Qt::Sheet.
        setParent(parent->window(), windowFlags() | Qt::Sheet);
        setWindowModality(Qt::WindowModal);
    } else {
        setWindowModality(Qt::ApplicationModal);
    }
    open();
}

void RWLinkPanel::updateEnabledFields()
{
    const bool external = m_external->isChecked();
    m_address->setEnabled(external);
    m_title->setEnabled(external);
    m_pages->setEnabled(!external);
}

std::optional<RWLink> RWLinkPanel::link() const
{
    if (m_external->isChecked()) {
        // Trimmed, so spaces around a pasted address stay out of the href; the title is kept
        // exactly as typed.
        RWLink link = RWLink::initWithHREF(m_address->text().trimmed(), false);
        link.setTitle(m_title->text());
        // Keys a link of another host carried stay with it.
        link.setArchivedExtraKeys(m_original.archivedExtraKeys());
        return link;
    }
    const int index = m_pages->currentIndex();
    // Guards against the -1 of an empty or unmatched menu.
    if (index < 0 || index >= m_sitePages.size())
        return std::nullopt;
    const auto &page = m_sitePages.at(index);
    // An internal link's address is the page id, the same value that showLink looks up with
    // findData.
    RWLink link = RWLink::initWithHREF(page->pageID(), true);
    link.setName(page->title());
    link.setTitle(page->title());
    link.setArchivedExtraKeys(m_original.archivedExtraKeys());
    return link;
}

void RWLinkPanel::accept()
{
    const std::optional<RWLink> chosen = link();
    // An internal link needs a page: the panel stays open until one is picked.
    if (!chosen)
        return;
    // Taken before the dialog closes, so the delegate is told after the panel is shut and nothing
    // else of the panel is read.
    RWLinkPanelDelegate *delegate = m_delegate;
    QDialog::accept();
    if (delegate)
        delegate->panelCompletedWithLink(*chosen);
}
