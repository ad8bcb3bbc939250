#include "editor/controllers/QJLibraryReload.h"

#include "QJEditedPage.h"
#include "kit/QJSlice.h"
#include "kit/flexlist/QJListView.h"
#include "kit/library/LibController.h"

#include <gtest/gtest.h>

namespace {

using Journal = QStringList;

// A block that notes each flush of its caches in the journal, and before the
// first flush of the page what the other passes have done so far.
class ReloadNode : public QJNode
{
public:
    explicit ReloadNode(Key key) : QJNode(key) {}

    bool isPickable() const override { return true; }
    void flushCaches() override
    {
        if (beforeFlush)
            beforeFlush(*this);
        QJNode::flushCaches();
    }

    std::function<void(QJNode &)> beforeFlush;
};

class RecordingListView : public QJListView
{
public:
    RecordingListView(Journal &journal, QString name) : m_journal(journal), m_name(std::move(name)) {}
    // Noted once for each run of requests: filling a list asks too.
    void setNeedsRefresh(bool coalesced) override
    {
        const QString entry = QStringLiteral("list %1 %2").arg(m_name, coalesced ? "coalesced" : "at once");
        if (m_journal.isEmpty() || m_journal.last() != entry)
            m_journal << entry;
    }

private:
    Journal &m_journal;
    QString m_name;
};

class QJLibraryReloadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const QString type : {"cairn", "template", "media"}) {
            auto list = std::make_shared<LibController>();
            list->setLibType(type);
            auto view = std::make_shared<RecordingListView>(journal, type);
            list->setFlexView(view);
            lists << list;
            views << view;
        }
        for (const auto &[parent, name] : {std::pair{"root", "A"}, {"A", "a1"}, {"A", "a2"}, {"root", "B"}}) {
            auto node = page.add<ReloadNode>(parent, name);
            node->setCachedSlices(QJNode::SliceList{});
            // A definition read before the reload: re-instantiating looks the
            // block's uid up again, and no library holds it.
            node->setSlice(stale);
            node->beforeFlush = [this](QJNode &flushed) { noteFlush(flushed); };
        }
    }

    void noteFlush(QJNode &flushed)
    {
        if (!journal.filter(QStringLiteral("flush")).isEmpty()) {
            journal << QStringLiteral("flush ") + flushed.uid();
            return;
        }
        QStringList stateAtFirstFlush;
        for (const QString name : {"A", "a1", "a2", "B"}) {
            const auto node = page.node(name);
            stateAtFirstFlush << QStringLiteral("%1:%2%3").arg(name, node->cachedSlices() ? "cached" : "dropped",
                                                               node->slice() ? "" : ",re-read");
        }
        journal << stateAtFirstFlush.join(QLatin1Char(' ')) << QStringLiteral("flush ") + flushed.uid();
    }

    EditedPage page;
    std::shared_ptr<QJSlice> stale = QJSlice::initWithPath(QStringLiteral("/nonexistent/Stale.cairn"));
    QList<std::shared_ptr<LibController>> lists;
    QList<std::shared_ptr<RecordingListView>> views;
    Journal journal;
};

TEST_F(QJLibraryReloadTest, ListsThenTheMarksThenThreeWholePassesThenOnePreview)
{
    ASSERT_NE(stale, nullptr);
    page.controller->setSelection(page.node("A"));
    page.controller->setPick(page.node("a1"));
    page.endEvent();
    const qsizetype loads = page.surface.loads.size();

    QJLibraryReload::reload(*page.controller, lists);
    EXPECT_EQ(journal, (QStringList{"list cairn coalesced", "list template coalesced", "list media coalesced",
                                    // Pass one is over for every node before the first flush; of
                                    // the third pass nothing has run yet, and only the two marks
                                    // were re-instantiated ahead of it.
                                    "A:dropped,re-read a1:dropped,re-read a2:dropped B:dropped",
                                    "flush A", "flush a1", "flush a2", "flush B"}));
    for (const QString name : {"a2", "B"})
        EXPECT_EQ(page.node(name)->slice(), nullptr) << "the third pass re-instantiated " << name.toStdString();
    EXPECT_EQ(page.controller->selection(), page.node("A"));
    EXPECT_EQ(page.controller->pick(), page.node("a1"));
    page.endEvent();
    EXPECT_EQ(page.surface.loads.size(), loads + 1);
}

TEST_F(QJLibraryReloadTest, WithNothingSelectedTheListsAndEveryNodeAreStillReloaded)
{
    QJLibraryReload::reload(*page.controller, lists);
    EXPECT_EQ(journal.mid(3, 1), (QStringList{"A:dropped a1:dropped a2:dropped B:dropped"}));
    EXPECT_EQ(journal.size(), 8);
    EXPECT_EQ(page.controller->selection(), nullptr);
    EXPECT_EQ(page.controller->pick(), nullptr);
    for (const QString name : {"A", "a1", "a2", "B"})
        EXPECT_EQ(page.node(name)->slice(), nullptr) << name.toStdString();
}

} // namespace
