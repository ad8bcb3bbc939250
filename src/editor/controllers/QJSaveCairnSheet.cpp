/*
 * Builds the application-modal sheet that collects the title, subtitle, description, group and two
 * flags for saving a block, and wires it to the main view controller. Title and subtitle edits go
 * through the controller's setters, while the other four fields are written straight into the
 * controller's save fields. The save button's enabled state follows the controller's signal, and
 * the two buttons call the controller's save and cancel handlers. The controller and its save
 * fields are captured by reference, so both must outlive the sheet.
 */
#include "editor/controllers/QJSaveCairnSheet.h"

#include "ui_SaveCairnSheet.h"

#include "editor/controllers/QJMainViewController.h"

QJSaveCairnSheet::QJSaveCairnSheet(QJMainViewController &controller, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::SaveCairnSheet>())
{
    m_ui->setupUi(this);
    setWindowModality(Qt::ApplicationModal);
    // Bound by reference; the lambdas below write into this struct for as long as the sheet
    // exists.
    auto &fields = controller.saveFields();
    // textEdited fires only for user typing, not for setText, so a field becomes present in the
    // controller only once the user touches it.
    connect(m_ui->saveTitleTextField, &QLineEdit::textEdited, this,
            [&controller](const QString &text) { controller.setSaveTitleString(text); });
    connect(m_ui->saveSubtitleTextField, &QLineEdit::textEdited, this,
            [&controller](const QString &text) { controller.setSaveSubtitleString(text); });
    connect(m_ui->saveDescriptionTextField, &QLineEdit::textEdited, this,
            [&fields](const QString &text) { fields.description = text; });
    connect(m_ui->saveGroupTextField, &QLineEdit::textEdited, this,
            [&fields](const QString &text) { fields.group = text; });
    connect(m_ui->saveShouldLockBox, &QCheckBox::toggled, this, [&fields](bool on) { fields.shouldLock = on; });
    connect(m_ui->saveShouldClearImagesBox, &QCheckBox::toggled, this,
            [&fields](bool on) { fields.shouldClearImages = on; });
    // The signal reports only changes, so the starting state is copied separately below.
    connect(&controller, &QJMainViewController::saveButtonEnabledChanged, m_ui->saveButton, &QWidget::setEnabled);
    connect(m_ui->saveButton, &QAbstractButton::clicked, &controller, &QJMainViewController::doSaveSaveButton);
    connect(m_ui->cancelButton, &QAbstractButton::clicked, &controller, &QJMainViewController::doSaveCancelButton);
    m_ui->saveButton->setEnabled(controller.saveButtonEnabled());
    m_ui->saveTitleTextField->setFocus();
}

// Defined here rather than inline because Ui::SaveCairnSheet is only a forward declaration in the
// class declaration, and unique_ptr needs the complete type to destroy it.
QJSaveCairnSheet::~QJSaveCairnSheet() = default;
