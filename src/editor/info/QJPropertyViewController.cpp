/*
 * Makes and drives one inspector row for a property. A fixed table ties each form name to a row
 * height and a loader, and registers them with QJNibs at start-up. A property's type picks its
 * entry through the definition's inspectorNib. Initialisation refuses types without a form, lets
 * the base load the view, then looks up the form's controls, wires them and shows the current
 * value. From then on, property signals call refreshControls, which pushes the value into every
 * control present, and control signals write back through the property's setters.
 */
#include "editor/info/QJPropertyViewController.h"

#include "ui_InfoCheckbox.h"
#include "ui_InfoColor.h"
#include "ui_InfoField.h"
#include "ui_InfoImage.h"
#include "ui_InfoLink.h"
#include "ui_InfoNumber.h"
#include "ui_InfoRule.h"
#include "ui_InfoSelect.h"
#include "ui_InfoSlider.h"
#include "ui_InfoText.h"

#include "editor/flexlist/QJFlexView.h"
#include "editor/flexlist/QJNibs.h"
#include "editor/info/QJImageDrop.h"
#include "editor/info/QJPropertyView.h"
#include "editor/info/QJScaledSlider.h"
#include "editor/views/QJColorPanel.h"
#include "foundation/QJLog.h"
#include "page/QJCairnsKitPlugin.h"
#include "kit/QJPropertyDefinition.h"
#include "nodes/QJNode.h"
#include "nodes/QJNodeFieldTable.h"
#include "nodes/QJProperty.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>

#include <cmath>

namespace {

// One row type: the form name QJNibs knows it by, the height the list counts for it, and the
// loader that builds its view.
struct RowKind
{
    const char *nib;
    int height;
    QJNibs::Loader load;
};

// A row's form on a row view of the row's height, given to the owner.
template <class Form>
QJNibs::Loader form(int height)
{
    // The loader makes the view at the list's width, lays the form on it, pins the height and
    // hands the view to the controller. It always reports success.
    return [height](QJViewController &owner) {
        auto *view = new QJPropertyView(QRect(0, 0, QJFlexView::listWidth, height));
        Form().setupUi(view);
        view->setFixedHeight(height);
        // The side panel's scroll bar lies over the rows' right end once they
        // outgrow its height: the controls end left of it.
        const int scrollBar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // Example: with a 15 pixel scroll bar extent and a form right margin of 8, the right
        // margin becomes 23. Each form needs a top-level layout here.
        view->layout()->setContentsMargins(view->layout()->contentsMargins() + QMargins(0, 0, scrollBar, 0));
        owner.setView(view);
        return true;
    };
}

const QList<RowKind> &rowKinds()
{
    // Built once, on first call. Each height is given twice, to the field and to the loader.
    // packItemHeightForType reads the field, while the view is fixed to the loader's argument, so
    // the two must match or the list's summed height and the drawn rows disagree.
    static const QList<RowKind> kinds = {
        {"InfoNumber", 34, form<Ui::InfoNumber>(34)},
        {"InfoCheckbox", 28, form<Ui::InfoCheckbox>(28)},
        {"InfoSlider", 34, form<Ui::InfoSlider>(34)},
        {"InfoColor", 36, form<Ui::InfoColor>(36)},
        {"InfoText", 34, form<Ui::InfoText>(34)},
        {"InfoSelect", 32, form<Ui::InfoSelect>(32)},
        {"InfoImage", 58, form<Ui::InfoImage>(58)},
        {"InfoLink", 44, form<Ui::InfoLink>(44)},
        {"InfoField", 48, form<Ui::InfoField>(48)},
        {"InfoRule", 25, form<Ui::InfoRule>(25)},
    };
    return kinds;
}

// Runs during static initialisation and registers every kind under its form name. rowKinds builds
// its table on first call, so the table exists however early this runs.
[[maybe_unused]] const bool registered = [] {
    for (const RowKind &kind : rowKinds())
        QJNibs::registerNib(QString::fromLatin1(kind.nib), kind.load);
    return true;
}();

// The row of a property type, by the form the definition names for it.
const RowKind *rowKind(const QString &type)
{
    // A throwaway definition holding only the type answers which form that type uses. A null nib,
    // or a form name not in the table, gives nullptr, which callers read as a type with no row.
    const QString nib = QJPropertyDefinition(QVariantMap{{QStringLiteral("type"), type}}).inspectorNib();
    for (const RowKind &kind : rowKinds()) {
        if (!nib.isNull() && nib == QLatin1String(kind.nib))
            return &kind;
    }
    return nullptr;
}

QJPropertyViewController::ImageChooser &imageChooser()
{
    // The default chooser is an open dialog filtered to every format QImageReader reads, such as
    // "*.png". Cancelling, choosing nothing, or a path that canonicalFilePath cannot resolve (it
    // gives an empty string for a file that does not exist) all yield nullopt.
    static QJPropertyViewController::ImageChooser chooser = [](QWidget *parent) -> std::optional<QUrl> {
        QStringList patterns;
        for (const QByteArray &format : QImageReader::supportedImageFormats())
            patterns << QStringLiteral("*.") + QString::fromLatin1(format);
        QFileDialog panel(parent, QObject::tr("Choose a Picture"));
        panel.setFileMode(QFileDialog::ExistingFile);
        panel.setNameFilter(QObject::tr("Pictures (%1)").arg(patterns.join(u' ')));
        if (panel.exec() != QDialog::Accepted || panel.selectedUrls().isEmpty())
            return std::nullopt;
        // Links resolved: the store copies the file they lead to.
        const QString path = QFileInfo(panel.selectedUrls().first().toLocalFile()).canonicalFilePath();
        return path.isEmpty() ? std::nullopt : std::optional<QUrl>(QUrl::fromLocalFile(path));
    };
    return chooser;
}

QString textOf(const QVariant &value)
{
    // URLs are checked first so that a link value shows as its text. Any other value that cannot
    // become a string shows as empty.
    if (value.metaType() == QMetaType::fromType<QUrl>())
        return value.toUrl().toString();
    return value.canConvert<QString>() ? value.toString() : QString();
}

// A number as a row shows it: whole when the property rounds.
QVariant numberFromUser(double value, bool round)
{
    // std::lround rounds halves away from zero, so 12.5 is stored as 13 and -2.5 as -3, while the
    // value label's formatter shows 12.5 as 12.
    return round ? QVariant(int(std::lround(value))) : QVariant(value);
}

} // namespace

QJPropertyViewController::~QJPropertyViewController()
{
    // Detaching stops the shared colour panel from calling back into a destroyed row. The link
    // panel is deleted only if it still exists.
    QJColorPanel::shared().detach(this);
    delete m_linkPanel.data();
}

QString QJPropertyViewController::nibNameForType(const QString &type)
{
    const RowKind *kind = rowKind(type);
    return kind ? QString::fromLatin1(kind->nib) : QString();
}

int QJPropertyViewController::packItemHeightForType(const QString &type)
{
    const RowKind *kind = rowKind(type);
    // A type with no row still counts 50 towards the list's height.
    return kind ? kind->height : 50;
}

std::shared_ptr<QJProperty> QJPropertyViewController::property() const
{
    // The represented object is taken to be a QJProperty; initWithRepresentedObject only accepts
    // rows whose type has a form.
    return std::static_pointer_cast<QJProperty>(representedObject());
}

QJPropertyView *QJPropertyViewController::propertyView() const
{
    return qobject_cast<QJPropertyView *>(view());
}

QString QJPropertyViewController::nibName() const
{
    const auto row = property();
    return row ? nibNameForType(row->type()) : QString();
}

int QJPropertyViewController::packItemHeight() const
{
    const auto row = property();
    return packItemHeightForType(row ? row->type() : QString());
}

bool QJPropertyViewController::initWithRepresentedObject(QJObjectRef property, const QRect &frame)
{
    const auto row = std::static_pointer_cast<QJProperty>(property);
    // Checked before the base init, so a null property or a type with no form makes no view at
    // all.
    if (!row || nibNameForType(row->type()).isNull())
        return false;
    if (!QJViewController::initWithRepresentedObject(std::move(property), frame))
        return false;
    // Order matters: awakeFromNib finds the outlets and sets the formatter that bindControls and
    // refreshControls use, and refreshControls comes last to show the value already held.
    propertyView()->awakeFromNib(row);
    bindControls();
    refreshControls();
    return true;
}

void QJPropertyViewController::bindControls()
{
    const auto row = this->property();
    QJProperty *property = row.get();
    QJPropertyView *view = propertyView();
    // The row view is the context object, so these connections end when the view is destroyed.
    connect(property, &QJProperty::valueChanged, view, [this] { refreshControls(); });
    connect(property, &QJProperty::derivedValuesChanged, view, [this] { refreshControls(); });
    connect(property, &QJProperty::selectIndexChanged, view, [this] { refreshControls(); });
    connect(property, &QJProperty::enabledChanged, view, [view](bool enabled) { view->setEnabled(enabled); });
    view->setEnabled(property->enabled());
    if (QLabel *title = view->titleLabel())
        title->setText(property->title());
    // A checkbox row carries the title on the box itself as well as on any title label.
    if (auto *checkbox = view->findChild<QCheckBox *>(QStringLiteral("checkbox"))) {
        checkbox->setText(property->title());
        connect(checkbox, &QCheckBox::toggled, property, [property](bool on) { property->setValue(on); });
    }
    if (QJScaledSlider *slider = view->slider()) {
        // A drag is one edit, written live.
        connect(slider, &QSlider::sliderPressed, property, &QJProperty::beginEditing);
        connect(slider, &QSlider::sliderReleased, property, &QJProperty::endEditing);
        // Values are written as the knob moves, rounded first when the property rounds.
        connect(slider, &QJScaledSlider::doubleValueChanged, property,
                [property](double value) { property->setValue(numberFromUser(value, property->round())); });
    }
    if (QSpinBox *stepper = view->stepper()) {
        connect(stepper, &QSpinBox::valueChanged, property, [property](int value) { property->setValue(value); });
    }
    if (auto *field = view->findChild<QLineEdit *>(QStringLiteral("valueField"))) {
        // Shown once a typed value is refused or held within the limits, so
        // that the user sees why the field does not show what was typed.
        auto *range = view->findChild<QLabel *>(QStringLiteral("rangeLabel"));
        if (range) {
            // For a min of 0 and a max of 100 the label reads "0 to 100".
            range->setText(tr("%1 to %2").arg(property->min()).arg(property->max()));
            range->hide();
        }
        // Typed numbers are taken on Return or when the field loses focus.
        connect(field, &QLineEdit::editingFinished, property, [this, field, property, range] {
            bool isNumber = false;
            // Example with min 0 and max 100: "150" is written, refreshControls rewrites the field
            // from the stored value, and the label shows. "abc" is not written, the field returns
            // to the old value, and the label shows. "42" hides the label.
            const double number = field->text().trimmed().toDouble(&isNumber);
            if (isNumber)
                property->setValue(numberFromUser(number, property->round()));
            refreshControls();
            if (range)
                range->setVisible(!isNumber || number < property->min() || number > property->max());
        });
    }
    if (auto *field = view->findChild<QLineEdit *>(QStringLiteral("textField"))) {
        connect(field, &QLineEdit::editingFinished, property, [field, property] { property->setValue(field->text()); });
    }
    if (auto *popUp = view->findChild<QComboBox *>(QStringLiteral("popUp"))) {
        // The pop-up's items are added only here, at bind time; refreshControls only moves the
        // current index.
        popUp->addItems(property->selectItems());
        connect(popUp, &QComboBox::activated, property, &QJProperty::setSelectIndex);
    }
    if (auto *button = view->findChild<QPushButton *>(QStringLiteral("colorButton")))
        connect(button, &QPushButton::clicked, this, &QJPropertyViewController::doColorSelect);
    if (auto *well = view->findChild<QJImageDrop *>(QStringLiteral("imageWell")))
        well->setController(this);
    if (auto *button = view->findChild<QPushButton *>(QStringLiteral("browseButton")))
        connect(button, &QPushButton::clicked, this, &QJPropertyViewController::doImageBrowse);
    if (auto *button = view->findChild<QPushButton *>(QStringLiteral("clearButton")))
        connect(button, &QPushButton::clicked, this, &QJPropertyViewController::doImageClear);
    if (auto *button = view->findChild<QPushButton *>(QStringLiteral("linkButton")))
        connect(button, &QPushButton::clicked, this, &QJPropertyViewController::doLinkSelect);
}

void QJPropertyViewController::refreshControls()
{
    QJPropertyView *view = propertyView();
    const auto row = this->property();
    // A row whose view or property is gone is left as it is.
    if (!view || !row)
        return;
    const QJProperty &property = *row;
    const QVariant value = property.value();
    // Every row reads the value as a number, which is 0 for a non-numeric value. Only the value
    // label, slider and stepper use it.
    const double number = value.toDouble();
    if (QLabel *label = view->valueLabel())
        label->setText(view->formattedNumber(number));
    // The slider is left alone while the user drags it, so the stored value does not pull the knob
    // back under the pointer.
    if (QJScaledSlider *slider = view->slider(); slider && !slider->isSliderDown())
        slider->setDoubleValue(number);
    if (QSpinBox *stepper = view->stepper()) {
        // Blocked so that showing the value does not write it back as an edit. The checkbox and
        // pop-up below are kept quiet for the same reason.
        const QSignalBlocker quiet(stepper);
        stepper->setValue(int(std::lround(number)));
    }
    if (auto *field = view->findChild<QLineEdit *>(QStringLiteral("valueField")))
        field->setText(textOf(value));
    if (auto *field = view->findChild<QLineEdit *>(QStringLiteral("textField")))
        field->setText(textOf(value));
    if (auto *checkbox = view->findChild<QCheckBox *>(QStringLiteral("checkbox"))) {
        const QSignalBlocker quiet(checkbox);
        checkbox->setChecked(value.toBool());
    }
    if (auto *popUp = view->findChild<QComboBox *>(QStringLiteral("popUp"))) {
        const QSignalBlocker quiet(popUp);
        // An index at or past the item count shows no selection, so index 3 with three items gives
        // -1.
        popUp->setCurrentIndex(property.selectIndex() < popUp->count() ? property.selectIndex() : -1);
    }
    if (auto *button = view->findChild<QPushButton *>(QStringLiteral("colorButton"))) {
        const QColor colour = value.value<QColor>();
        const QString swatch = QStringLiteral("background-color: %1;").arg(colour.name(QColor::HexArgb));
        // An invalid colour clears the style sheet, so the button keeps its normal look. A valid
        // colour fills it as #AARRGGBB.
        button->setStyleSheet(colour.isValid() ? swatch : QString());
    }
    if (auto *well = view->findChild<QJImageDrop *>(QStringLiteral("imageWell"))) {
        const QUrl url = property.imageURL();
        // Only local files are loaded. Any other URL, or a file that does not load, clears the
        // well. A loaded picture is scaled to the well's minimum size, keeping its proportions.
        const QPixmap picture(url.isLocalFile() ? url.toLocalFile() : QString());
        well->setPixmap(picture.isNull() ? QPixmap()
                                         : picture.scaled(well->minimumSize(), Qt::KeepAspectRatio,
                                                          Qt::SmoothTransformation));
    }
    if (auto *label = view->findChild<QLabel *>(QStringLiteral("fileLabel")))
        label->setText(property.imageFileName().toString());
    if (auto *label = view->findChild<QLabel *>(QStringLiteral("linkLabel")))
        label->setText(property.linkName().toString());
    if (auto *label = view->findChild<QLabel *>(QStringLiteral("urlLabel")))
        label->setText(property.linkURL());
    if (auto *label = view->findChild<QLabel *>(QStringLiteral("infoLabel")))
        label->setText(textOf(value));
}

bool QJPropertyViewController::setImageWithURL(const std::optional<QUrl> &url)
{
    const auto row = property();
    const auto node = row ? row->node() : nullptr;
    const auto page = node ? node->plugin() : nullptr;
    // Without a node and its plugin nothing can be stored, so nothing changes and false is
    // returned.
    if (!page)
        return false;
    // Stays the URL of an empty string when url is nullopt; that is the value clearing writes.
    QUrl value = QUrl(QStringLiteral(""));
    if (url) {
        value = page->addCustomImage(*url);
        if (value.isEmpty()) {
            // Storing failed: the empty URL would clear the image instead.
            QJLog::log("setImageWithURL", QStringLiteral("could not store %1").arg(url->toString()));
            return false;
        }
    }
    node->flushCaches();
    row->setValue(value);
    return true;
}

void QJPropertyViewController::setImageChooser(ImageChooser chooser)
{
    imageChooser() = std::move(chooser);
}

void QJPropertyViewController::doImageBrowse()
{
    const auto row = property();
    const auto node = row ? row->node() : nullptr;
    // The dialog is not opened when there is no plugin to store the picture in.
    if (!node || !node->plugin())
        return;
    // A cancelled choice changes nothing.
    if (const auto chosen = imageChooser()(documentWindow()))
        setImageWithURL(*chosen);
}

void QJPropertyViewController::doImageClear()
{
    setImageWithURL(std::nullopt);
}

QWidget *QJPropertyViewController::documentWindow() const
{
    const auto row = property();
    const auto node = row ? row->node() : nullptr;
    const auto page = std::dynamic_pointer_cast<QJCairnsKitPlugin>(node ? node->plugin() : nullptr);
    // Uses the document's window when the plugin is a QJCairnsKitPlugin that offers one, else the
    // window holding the row view, else null. The result parents the dialogs and panels.
    if (auto *window = qobject_cast<QWidget *>(page ? page->cairnsDocumentWindow() : nullptr))
        return window;
    return view() ? view()->window() : nullptr;
}

void QJPropertyViewController::doLinkSelect()
{
    const auto row = property();
    const auto node = row ? row->node() : nullptr;
    const auto page = std::dynamic_pointer_cast<QJCairnsKitPlugin>(node ? node->plugin() : nullptr);
    // Each row keeps one link panel: a previous panel that still exists is deleted before the new
    // one is made.
    delete m_linkPanel.data();
    m_linkPanel = RWLinkPanel::panelWithDelegate(this, page.get());
    // The open pages of the same document, by title.
    RWLinkPanel::PageList pages;
    if (page) {
        // Only open pages of the same document that have a host page are listed. When there are
        // none, the panel's own list is left as it is.
        for (const auto &open : QJCairnsKitPlugin::allPages().value_or(QJCairnsKitPlugin::PageList())) {
            if (open && open->hostPage() && open->document() == page->document())
                pages << open->hostPage();
        }
    }
    if (!pages.isEmpty())
        m_linkPanel->setSitePages(pages);
    const QVariant value = row ? row->value() : QVariant();
    // The panel starts from the current link only when the value already holds an RWLink;
    // otherwise it opens with no link.
    const std::optional<RWLink> link = value.metaType() == QMetaType::fromType<RWLink>()
        ? std::optional<RWLink>(value.value<RWLink>())
        : std::nullopt;
    m_linkPanel->presentPanelWithLink(link, documentWindow());
}

void QJPropertyViewController::panelCompletedWithLink(const RWLink &link)
{
    // Called by the link panel when the user confirms. A row whose property is gone ignores it.
    if (const auto row = property())
        row->setValue(QVariant::fromValue(link));
}

void QJPropertyViewController::doColorSelect()
{
    const auto row = this->property();
    if (!row)
        return;
    QJProperty *property = row.get();
    // The whole time the colour panel is attached counts as one edit, closed by the end callback.
    property->beginEditing();
    // The panel can outlive the property. The QPointer turns both callbacks into no-ops once the
    // property is deleted.
    QPointer<QJProperty> guarded(property);
    QJColorPanel::shared().attach(
        this, property->value().value<QColor>(),
        [guarded](const QColor &colour) {
            if (guarded)
                guarded->setValue(colour);
        },
        [guarded] {
            if (guarded)
                guarded->endEditing();
        });
}
