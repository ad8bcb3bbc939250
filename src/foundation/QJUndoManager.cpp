#include "foundation/QJUndoManager.h"

#include "foundation/QJLog.h"
#include "foundation/QJScheduler.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct Entry
{
    const void *target = nullptr;
    QJUndoManager::Action action;
};

struct Group
{
    std::vector<Entry> entries;
    QString actionName;
};

enum class Mode { Normal, Undoing, Redoing };

} // namespace

// Main thread only, like the editor that drives it.
struct QJUndoManager::State : std::enable_shared_from_this<QJUndoManager::State>
{
    std::vector<Group> undoStack; // last is the next to undo
    std::vector<Group> redoStack;
    // The group being gathered: nested groups fold into the outermost one, whose
    // actions undo in reverse order either way. While undoing or redoing it
    // gathers the opposite group, at level 1.
    Group open;
    int level = 0;
    Mode mode = Mode::Normal;
    int disabled = 0;
    bool groupsByEvent = true;
    // The group opened by a registration outside any group, and whether the task
    // that closes it is already on the main queue.
    bool eventGroupOpen = false;
    bool closePending = false;

    // Queues the task that closes the event group when the main queue next runs;
    // one at a time: it ends whichever event group is open when it runs, also one
    // opened after an undo closed an earlier one in the same event.
    void postEventClose(QJUndoManager *manager)
    {
        if (closePending)
            return;
        closePending = true;
        QJScheduler::shared().postToMainQueue([weakState = weak_from_this(), manager] {
            // The manager is alive while its state is.
            std::shared_ptr<State> state = weakState.lock();
            if (!state)
                return;
            state->closePending = false;
            if (!state->eventGroupOpen)
                return;
            if (state->level != 1) {
                // An explicit group is still open; the close comes when it ends.
                QJLog::log("endUndoGrouping", QStringLiteral("an undo group opened in this event is still open"));
                return;
            }
            manager->endUndoGrouping();
        });
    }

    static void push(std::vector<Group> &stack, Group group)
    {
        if (!group.entries.empty())
            stack.push_back(std::move(group));
    }

    // Runs the top group of `from` in reverse order; what its actions register
    // becomes one group on `to`, named as the replayed group unless they rename it.
    void replay(std::vector<Group> &from, std::vector<Group> &to, Mode replayMode)
    {
        if (from.empty())
            return;
        Group group = std::move(from.back());
        from.pop_back();
        mode = replayMode;
        level = 1;
        open = Group{{}, group.actionName};
        for (auto entry = group.entries.rbegin(); entry != group.entries.rend(); ++entry)
            entry->action();
        mode = Mode::Normal;
        level = 0;
        push(to, std::exchange(open, Group{}));
    }

    static void dropTarget(Group &group, const void *target)
    {
        std::erase_if(group.entries, [target](const Entry &entry) { return entry.target == target; });
    }

    static void dropTarget(std::vector<Group> &stack, const void *target)
    {
        for (Group &group : stack)
            dropTarget(group, target);
        std::erase_if(stack, [](const Group &group) { return group.entries.empty(); });
    }
};

QJUndoManager::QJUndoManager()
    : m_state(std::make_shared<State>())
{
}

QJUndoManager::~QJUndoManager() = default;

void QJUndoManager::registerUndo(const void *target, Action action)
{
    State &s = *m_state;
    if (!action || s.disabled > 0)
        return;
    if (s.mode == Mode::Normal) {
        if (s.level == 0) {
            if (!s.groupsByEvent) {
                QJLog::log("registerUndo", QStringLiteral("no undo group is open; the action is dropped"));
                return;
            }
            beginUndoGrouping();
            s.eventGroupOpen = true;
            s.postEventClose(this);
        }
        // A new change makes the undone ones unreachable.
        s.redoStack.clear();
    }
    s.open.entries.push_back(Entry{target, std::move(action)});
}

void QJUndoManager::setActionName(const QString &name)
{
    State &s = *m_state;
    if (s.level > 0)
        s.open.actionName = name;
    else if (!s.undoStack.empty())
        s.undoStack.back().actionName = name;
}

void QJUndoManager::beginUndoGrouping()
{
    ++m_state->level;
}

void QJUndoManager::endUndoGrouping()
{
    State &s = *m_state;
    if (s.level == 0 || (s.mode != Mode::Normal && s.level == 1)) {
        QJLog::log("endUndoGrouping", QStringLiteral("no undo group is open"));
        return;
    }
    if (--s.level > 0) {
        if (s.level == 1 && s.eventGroupOpen && s.mode == Mode::Normal)
            s.postEventClose(this);
        return;
    }
    s.eventGroupOpen = false;
    s.push(s.undoStack, std::exchange(s.open, Group{}));
}

int QJUndoManager::groupingLevel() const
{
    return m_state->level;
}

void QJUndoManager::setGroupsByEvent(bool groupsByEvent)
{
    m_state->groupsByEvent = groupsByEvent;
}

bool QJUndoManager::canUndo() const
{
    const State &s = *m_state;
    return !s.undoStack.empty() || (s.mode == Mode::Normal && !s.open.entries.empty());
}

bool QJUndoManager::canRedo() const
{
    return !m_state->redoStack.empty();
}

void QJUndoManager::undo()
{
    State &s = *m_state;
    if (s.mode != Mode::Normal) {
        QJLog::log("undo", QStringLiteral("already undoing or redoing"));
        return;
    }
    // Like the platform's manager, undo first closes a group left open at level 1
    // (the usual case: the group of the current event).
    if (s.level == 1)
        endUndoGrouping();
    if (s.level > 0) {
        QJLog::log("undo", QStringLiteral("undo groups are still open"));
        return;
    }
    s.replay(s.undoStack, s.redoStack, Mode::Undoing);
}

void QJUndoManager::redo()
{
    State &s = *m_state;
    if (s.mode != Mode::Normal || s.level > 0) {
        QJLog::log("redo", QStringLiteral("cannot redo while undoing, redoing or grouping"));
        return;
    }
    s.replay(s.redoStack, s.undoStack, Mode::Redoing);
}

bool QJUndoManager::isUndoing() const
{
    return m_state->mode == Mode::Undoing;
}

bool QJUndoManager::isRedoing() const
{
    return m_state->mode == Mode::Redoing;
}

QString QJUndoManager::undoActionName() const
{
    const State &s = *m_state;
    if (s.mode == Mode::Normal && !s.open.entries.empty())
        return s.open.actionName;
    return s.undoStack.empty() ? QString() : s.undoStack.back().actionName;
}

QString QJUndoManager::redoActionName() const
{
    const State &s = *m_state;
    return s.redoStack.empty() ? QString() : s.redoStack.back().actionName;
}

void QJUndoManager::removeAllActions()
{
    State &s = *m_state;
    s.undoStack.clear();
    s.redoStack.clear();
    s.open.entries.clear();
    s.disabled = 0;
}

void QJUndoManager::removeAllActionsWithTarget(const void *target)
{
    State &s = *m_state;
    State::dropTarget(s.undoStack, target);
    State::dropTarget(s.redoStack, target);
    State::dropTarget(s.open, target);
}

void QJUndoManager::disableUndoRegistration()
{
    ++m_state->disabled;
}

void QJUndoManager::enableUndoRegistration()
{
    if (m_state->disabled == 0) {
        QJLog::log("enableUndoRegistration", QStringLiteral("registration is not disabled"));
        return;
    }
    --m_state->disabled;
}

bool QJUndoManager::isUndoRegistrationEnabled() const
{
    return m_state->disabled == 0;
}
