#pragma once

#include "editor/flexlist/QJFlexGroup.h"
#include "editor/flexlist/QJFlexView.h"
#include "editor/flexlist/QJViewController.h"
#include "foundation/QJScheduler.h"

#include <QPointer>

class QJFlexViewDelegate;
class QJGroupView;
class QJPackViewController;

// One group of the list: its header view and its pack. The group's open state
// is kept by title in the user defaults; opening and closing animate, and the
// list shrinks only once a closing group has finished (0.3 s later).
class QJGroupViewController : public QJViewController
{
public:
    static constexpr int closedHeight = 23;
    static constexpr double discloseDuration = 0.2;
    static constexpr double shrinkDelay = 0.3;

    ~QJGroupViewController() override;

    QJPackViewController *packViewController() const { return m_pack.get(); }
    QJGroupView *groupView() const;
    // The list (weak).
    QJFlexView *delegate() const { return m_delegate; }
    void setDelegate(QJFlexView *list) { m_delegate = list; }
    // The list's delegate (weak); handed on to the pack.
    std::shared_ptr<QJFlexViewDelegate> uiDelegate() const { return m_uiDelegate.lock(); }
    void setUiDelegate(std::weak_ptr<QJFlexViewDelegate> delegate);

    // The group shown: set by each rebuild of the list.
    const QJFlexGroup &group() const { return m_group; }
    void setGroup(QJFlexGroup group) { m_group = std::move(group); }

    QList<QJObjectRef> packItems() const { return m_group.items; }
    std::unique_ptr<QJViewController> createPackItemControllerWithRepresentedObject(const QJObjectRef &item,
                                                                                    const QRect &frame);
    // 23 when closed; else 23, the pack's height and the delegate's extra
    // height.
    int listItemHeight() const;
    void refresh() override;
    // The header view's triangle changed to `open`.
    void groupViewDidDisclose(QJGroupView *view, bool open);
    bool loadState() const;
    void storeState(bool open) const;
    void deselectAll();

    QWidget *createViewWithFrame(const QRect &frame) override;

private:
    std::unique_ptr<QJPackViewController> m_pack;
    QPointer<QJFlexView> m_delegate;
    std::weak_ptr<QJFlexViewDelegate> m_uiDelegate;
    QJFlexGroup m_group;
    QJOneShotTimer m_shrinkTimer;
};
