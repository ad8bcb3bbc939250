#pragma once

#include <QString>

#include <functional>
#include <memory>

// The host document's undo manager, as the editor uses it.
//
// Actions are registered with a target (identity only). Registrations made while
// no group is open are gathered into one group per user event: the group opens at
// the first registration and closes when the main queue next runs (or at an
// explicit endUndoGrouping). Undoing a group runs its actions in reverse order;
// actions registered while undoing become one redo group, and those registered
// while redoing become one undo group. removeAllActionsWithTarget drops a target's
// actions from every group, and groups that become empty.
class QJUndoManager
{
public:
    using Action = std::function<void()>;

    QJUndoManager();
    ~QJUndoManager();
    QJUndoManager(const QJUndoManager &) = delete;
    QJUndoManager &operator=(const QJUndoManager &) = delete;

    void registerUndo(const void *target, Action action);
    void setActionName(const QString &name);

    void beginUndoGrouping();
    void endUndoGrouping();
    int groupingLevel() const;
    // Groups by user event (default true): see above.
    void setGroupsByEvent(bool groupsByEvent);

    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();
    bool isUndoing() const;
    bool isRedoing() const;
    QString undoActionName() const;
    QString redoActionName() const;

    void removeAllActions();
    void removeAllActionsWithTarget(const void *target);

    // Disabled, registrations are dropped.
    void disableUndoRegistration();
    void enableUndoRegistration();
    bool isUndoRegistrationEnabled() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};
