#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>

#include <functional>

class QColorDialog;

// The editor's one colour panel: a non-modal colour dialog shared by every
// control that edits a colour (the inspector's colour rows, the toolbar's
// colour button). A control attaches itself with the colour to show and hears
// each colour the user picks until another control attaches or the panel
// closes; it is told when it is detached. Main thread only.
class QJColorPanel : public QObject
{
    Q_OBJECT

public:
    static QJColorPanel &shared();

    using Picked = std::function<void(const QColor &)>;
    using Detached = std::function<void()>;
    // Shows the panel with the colour and makes the owner its client.
    void attach(const QObject *owner, const QColor &colour, Picked picked, Detached detached = {});
    // Ends the owner's use of the panel (the panel stays open); nothing for
    // another owner.
    void detach(const QObject *owner);
    const QObject *owner() const { return m_owner; }
    QColorDialog *dialog();

private:
    QJColorPanel() = default;
    void endClient();

    QPointer<QColorDialog> m_dialog;
    const QObject *m_owner = nullptr;
    Picked m_picked;
    Detached m_detached;
};
