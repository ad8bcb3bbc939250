#include "editor/views/QJColorPanel.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QLayout>
#include <QSignalBlocker>

QJColorPanel &QJColorPanel::shared()
{
    static QJColorPanel *panel = new QJColorPanel; // lives for the process, like the platform's panel
    return *panel;
}

QColorDialog *QJColorPanel::dialog()
{
    if (!m_dialog) {
        m_dialog = new QColorDialog;
        m_dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        m_dialog->setOption(QColorDialog::NoButtons);
        m_dialog->setOption(QColorDialog::ShowAlphaChannel);
        m_dialog->setModal(false);
        // Picks apply as they are made, so the dialog's OK and Cancel would
        // mean nothing; without a window manager's close button, Done is
        // the way to put the panel away.
        auto *done = new QDialogButtonBox(m_dialog);
        done->setObjectName(QStringLiteral("colorPanelButtons"));
        done->addButton(tr("Done"), QDialogButtonBox::AcceptRole);
        m_dialog->layout()->addWidget(done);
        connect(done, &QDialogButtonBox::accepted, m_dialog, &QDialog::accept);
        connect(m_dialog, &QColorDialog::currentColorChanged, this, [this](const QColor &colour) {
            if (m_picked)
                m_picked(colour);
        });
        connect(m_dialog, &QColorDialog::finished, this, [this] { endClient(); });
        connect(m_dialog, &QObject::destroyed, this, [this] { endClient(); });
    }
    return m_dialog;
}

void QJColorPanel::attach(const QObject *owner, const QColor &colour, Picked picked, Detached detached)
{
    endClient();
    QColorDialog *panel = dialog();
    {
        const QSignalBlocker quiet(panel);
        panel->setCurrentColor(colour);
    }
    m_owner = owner;
    m_picked = std::move(picked);
    m_detached = std::move(detached);
    panel->show();
    panel->raise();
}

void QJColorPanel::detach(const QObject *owner)
{
    if (owner && owner == m_owner)
        endClient();
}

void QJColorPanel::endClient()
{
    m_owner = nullptr;
    m_picked = nullptr;
    if (const Detached detached = std::exchange(m_detached, nullptr))
        detached();
}
