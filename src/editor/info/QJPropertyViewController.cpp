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

#include "editor/info/QJImageDrop.h"
#include "editor/info/QJPropertyView.h"
#include "editor/info/QJScaledSlider.h"
#include "editor/views/QJColorPanel.h"
#include "foundation/QJLog.h"
#include "kit/QJCairnsKitPlugin.h"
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

#include <cmath>

namespace {

struct RowKind
{
    const char *nib;
    int height;
    std::function<void(QWidget *)> setup;
};

template <class Form>
std::function<void(QWidget *)> form()
{
    return [](QWidget *view) { Form().setupUi(view); };
}

const QList<RowKind> &rowKinds()
{
    static const QList<RowKind> kinds = {
        {"InfoNumber", 34, form<Ui::InfoNumber>()},
        {"InfoCheckbox", 28, form<Ui::InfoCheckbox>()},
        {"InfoSlider", 34, form<Ui::InfoSlider>()},
        {"InfoColor", 36, form<Ui::InfoColor>()},
        {"InfoText", 34, form<Ui::InfoText>()},
        {"InfoSelect", 32, form<Ui::InfoSelect>()},
        {"InfoImage", 58, form<Ui::InfoImage>()},
        {"InfoLink", 44, form<Ui::InfoLink>()},
        {"InfoField", 48, form<Ui::InfoField>()},
        {"InfoRule", 25, form<Ui::InfoRule>()},
    };
    return kinds;
}

// The row of a property type, by the form the definition names for it.
const RowKind *rowKind(const QString &type)
{
    const QString nib = QJPropertyDefinition(QVariantMap{{QStringLiteral("type"), type}}).inspectorNib();
    for (const RowKind &kind : rowKinds()) {
        if (!nib.isNull() && nib == QLatin1String(kind.nib))
            return &kind;
    }
    return nullptr;
}

QJPropertyViewController::ImageChooser &imageChooser()
{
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
    if (value.metaType() == QMetaType::fromType<QUrl>())
        return value.toUrl().toString();
    return value.canConvert<QString>() ? value.toString() : QString();
}

// A number as a row shows it: whole when the property rounds.
QVariant numberFromUser(double value, bool round)
{
    return round ? QVariant(int(std::lround(value))) : QVariant(value);
}

} // namespace

QJPropertyViewController::QJPropertyViewController(std::shared_ptr<QJProperty> property, const QRect &frame)
    : m_property(std::move(property)), m_frame(frame)
{
}

QJPropertyViewController::~QJPropertyViewController()
{
    QJColorPanel::shared().detach(this);
    delete m_linkPanel.data();
    delete m_view.data();
}

QString QJPropertyViewController::nibNameForType(const QString &type)
{
    const RowKind *kind = rowKind(type);
    return kind ? QString::fromLatin1(kind->nib) : QString();
}

int QJPropertyViewController::packItemHeightForType(const QString &type)
{
    const RowKind *kind = rowKind(type);
    return kind ? kind->height : 50;
}

QString QJPropertyViewController::nibName() const
{
    return m_property ? nibNameForType(m_property->type()) : QString();
}

int QJPropertyViewController::packItemHeight() const
{
    return packItemHeightForType(m_property ? m_property->type() : QString());
}

QJPropertyView *QJPropertyViewController::view()
{
    if (!m_view)
        loadView();
    return m_view;
}

void QJPropertyViewController::loadView()
{
    const RowKind *kind = m_property ? rowKind(m_property->type()) : nullptr;
    if (!kind)
        return;
    m_view = new QJPropertyView;
    kind->setup(m_view);
    m_view->setGeometry(QRect(m_frame.topLeft(), QSize(m_frame.width() > 0 ? m_frame.width() : 289, kind->height)));
    m_view->setFixedHeight(kind->height);
    m_view->awakeFromNib(m_property);
    bindControls();
    refreshControls();
}

void QJPropertyViewController::bindControls()
{
    QJProperty *property = m_property.get();
    QJPropertyView *view = m_view;
    connect(property, &QJProperty::valueChanged, view, [this] { refreshControls(); });
    connect(property, &QJProperty::derivedValuesChanged, view, [this] { refreshControls(); });
    connect(property, &QJProperty::selectIndexChanged, view, [this] { refreshControls(); });
    connect(property, &QJProperty::enabledChanged, view, [view](bool enabled) { view->setEnabled(enabled); });
    view->setEnabled(property->enabled());
    if (QLabel *title = view->titleLabel())
        title->setText(property->title());
    if (auto *checkbox = view->findChild<QCheckBox *>(QStringLiteral("checkbox"))) {
        checkbox->setText(property->title());
        connect(checkbox, &QCheckBox::toggled, property, [property](bool on) { property->setValue(on); });
    }
    if (QJScaledSlider *slider = view->slider()) {
        // A drag is one edit, written live.
        connect(slider, &QSlider::sliderPressed, property, &QJProperty::beginEditing);
        connect(slider, &QSlider::sliderReleased, property, &QJProperty::endEditing);
        connect(slider, &QJScaledSlider::doubleValueChanged, property,
                [property](double value) { property->setValue(numberFromUser(value, property->round())); });
    }
    if (QSpinBox *stepper = view->stepper()) {
        connect(stepper, &QSpinBox::valueChanged, property, [property](int value) { property->setValue(value); });
    }
    if (auto *field = view->findChild<QLineEdit *>(QStringLiteral("valueField"))) {
        // Typed numbers are taken on Return or when the field loses focus.
        connect(field, &QLineEdit::editingFinished, property, [this, field, property] {
            bool isNumber = false;
            const double number = field->text().trimmed().toDouble(&isNumber);
            if (isNumber)
                property->setValue(numberFromUser(number, property->round()));
            refreshControls();
        });
    }
    if (auto *field = view->findChild<QLineEdit *>(QStringLiteral("textField"))) {
        connect(field, &QLineEdit::editingFinished, property, [field, property] { property->setValue(field->text()); });
    }
    if (auto *popUp = view->findChild<QComboBox *>(QStringLiteral("popUp"))) {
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
    QJPropertyView *view = m_view;
    if (!view)
        return;
    const QJProperty &property = *m_property;
    const QVariant value = property.value();
    const double number = value.toDouble();
    if (QLabel *label = view->valueLabel())
        label->setText(view->formattedNumber(number));
    if (QJScaledSlider *slider = view->slider(); slider && !slider->isSliderDown())
        slider->setDoubleValue(number);
    if (QSpinBox *stepper = view->stepper()) {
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
        popUp->setCurrentIndex(property.selectIndex() < popUp->count() ? property.selectIndex() : -1);
    }
    if (auto *button = view->findChild<QPushButton *>(QStringLiteral("colorButton"))) {
        const QColor colour = value.value<QColor>();
        const QString swatch = QStringLiteral("background-color: %1;").arg(colour.name(QColor::HexArgb));
        button->setStyleSheet(colour.isValid() ? swatch : QString());
    }
    if (auto *well = view->findChild<QJImageDrop *>(QStringLiteral("imageWell"))) {
        const QUrl url = property.imageURL();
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
    const auto node = m_property ? m_property->node() : nullptr;
    const auto page = node ? node->plugin() : nullptr;
    if (!page)
        return false;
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
    m_property->setValue(value);
    return true;
}

void QJPropertyViewController::setImageChooser(ImageChooser chooser)
{
    imageChooser() = std::move(chooser);
}

void QJPropertyViewController::doImageBrowse()
{
    const auto node = m_property ? m_property->node() : nullptr;
    if (!node || !node->plugin())
        return;
    if (const auto chosen = imageChooser()(documentWindow()))
        setImageWithURL(*chosen);
}

void QJPropertyViewController::doImageClear()
{
    setImageWithURL(std::nullopt);
}

QWidget *QJPropertyViewController::documentWindow() const
{
    const auto node = m_property ? m_property->node() : nullptr;
    const auto page = std::dynamic_pointer_cast<QJCairnsKitPlugin>(node ? node->plugin() : nullptr);
    if (auto *window = qobject_cast<QWidget *>(page ? page->cairnsDocumentWindow() : nullptr))
        return window;
    return m_view ? m_view->window() : nullptr;
}

void QJPropertyViewController::doLinkSelect()
{
    const auto node = m_property ? m_property->node() : nullptr;
    const auto page = std::dynamic_pointer_cast<QJCairnsKitPlugin>(node ? node->plugin() : nullptr);
    delete m_linkPanel.data();
    m_linkPanel = RWLinkPanel::panelWithDelegate(this, page.get());
    // The open pages of the same document, by title.
    RWLinkPanel::PageList pages;
    if (page) {
        for (const auto &open : QJCairnsKitPlugin::allPages().value_or(QJCairnsKitPlugin::PageList())) {
            if (open && open->hostPage() && open->document() == page->document())
                pages << open->hostPage();
        }
    }
    if (!pages.isEmpty())
        m_linkPanel->setSitePages(pages);
    const QVariant value = m_property ? m_property->value() : QVariant();
    const std::optional<RWLink> link = value.metaType() == QMetaType::fromType<RWLink>()
        ? std::optional<RWLink>(value.value<RWLink>())
        : std::nullopt;
    m_linkPanel->presentPanelWithLink(link, documentWindow());
}

void QJPropertyViewController::panelCompletedWithLink(const RWLink &link)
{
    if (m_property)
        m_property->setValue(QVariant::fromValue(link));
}

void QJPropertyViewController::doColorSelect()
{
    if (!m_property)
        return;
    QJProperty *property = m_property.get();
    property->beginEditing();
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
