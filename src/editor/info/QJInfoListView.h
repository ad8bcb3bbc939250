#pragma once

#include "kit/flexlist/QJListView.h"

#include <QWidget>

#include <memory>
#include <vector>

class QJInfoHeaderView;
class QJPropertiesController;
class QJPropertyViewController;
class QVBoxLayout;

// The inspector's rows on screen: the header, then each group's title and
// rows, each row at its fixed height, with the delegate's extra height below
// each group. It asks its delegate, the properties controller, for all of it.
class QJInfoListView : public QWidget, public QJListView
{
    Q_OBJECT

public:
    static constexpr int kGroupTitleHeight = 20;

    explicit QJInfoListView(QWidget *parent = nullptr);
    ~QJInfoListView() override;

    void setDelegate(QJPropertiesController *delegate) { m_delegate = delegate; }
    QJPropertiesController *delegate() const { return m_delegate; }

    // Relays the rows out on the next pass (once however often asked), or
    // rebuilds them now.
    void setNeedsRefresh(bool coalesced) override;
    void refreshFast() override;

    QJInfoHeaderView *header() const { return m_header.get(); }
    const std::vector<std::unique_ptr<QJPropertyViewController>> &rowControllers() const { return m_rows; }
    // The height the header, group titles, rows and group spacing take.
    int contentHeight() const;
    int relayoutCount() const { return m_relayouts; }

private:
    void relayout();

    QJPropertiesController *m_delegate = nullptr;
    QVBoxLayout *m_layout;
    std::unique_ptr<QJInfoHeaderView> m_header;
    std::vector<std::unique_ptr<QJPropertyViewController>> m_rows;
    std::vector<std::unique_ptr<QWidget>> m_groupViews;
    bool m_relayoutQueued = false;
    int m_relayouts = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
