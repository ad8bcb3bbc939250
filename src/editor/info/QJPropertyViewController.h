#pragma once

#include "editor/flexlist/QJViewController.h"
#include "host/ui/RWLinkPanel.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QJProperty;
class QJPropertyView;

// The controller of one inspector row, whose represented object is its
// QJProperty: it loads the row's form named by the property's type, binds its
// controls to the property, and runs the row's actions (image browse, clear
// and drop; the link panel). Rows bind both ways: a control's edit sets the
// property, and the property's change signals refresh the controls, so undo,
// drops and global values show at once. Made with create().
class QJPropertyViewController : public QObject, public QJViewController, public RWLinkPanelDelegate
{
    Q_OBJECT

public:
    QJPropertyViewController() = default;
    ~QJPropertyViewController() override;

    // The form of a row type ("InfoNumber" ... "InfoRule") and its fixed
    // height; a null name and the height 50 for any other type.
    static QString nibNameForType(const QString &type);
    static int packItemHeightForType(const QString &type);
    QString nibName() const override;
    int packItemHeight() const override;
    bool isStaticHeight() const override { return false; }
    // Loads the form, then binds it; false for a type without a row.
    bool initWithRepresentedObject(QJObjectRef property, const QRect &frame) override;

    std::shared_ptr<QJProperty> property() const;
    QJPropertyView *propertyView() const;

    // Image rows. The file goes into the page's document store and the stored
    // name becomes the value; none stores the empty URL, which clears the
    // image. False, changing nothing, without a page object or when the file
    // cannot be stored.
    bool setImageWithURL(const std::optional<QUrl> &url);
    void doImageBrowse();
    void doImageClear();
    // What browsing asks: the chosen file, or none. An open panel limited to
    // pictures unless replaced (scripted use and tests).
    using ImageChooser = std::function<std::optional<QUrl>(QWidget *parent)>;
    static void setImageChooser(ImageChooser chooser);

    // Link rows: the host's link panel over the document window.
    void doLinkSelect();
    void panelCompletedWithLink(const RWLink &link) override;
    RWLinkPanel *linkPanel() const { return m_linkPanel; }

    // Colour rows: the shared colour panel, edited as one step until it leaves the row.
    void doColorSelect();

private:
    void bindControls();
    void refreshControls();
    QWidget *documentWindow() const;

    QPointer<RWLinkPanel> m_linkPanel;
};
