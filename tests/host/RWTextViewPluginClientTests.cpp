/*
 * Tests for RWTextViewPluginClient's links to a document and a host page. The client holds its
 * document weakly: document() answers null once the last owner lets go, while the undo manager it
 * hands out shares ownership of the document. broadcastPluginChanged counts one change per call
 * and does nothing without a document. uniqueID() comes from the host page, and RWPageForPlugin
 * answers that page, or null.
 */
#include "host/RWTextViewPluginClient.h"

#include "host/RWDocument.h"
#include "host/RWPage.h"

#include <gtest/gtest.h>

namespace {

TEST(RWTextViewPluginClientTest, DocumentIsNotKeptAlive)
{
    RWTextViewPluginClient client;
    EXPECT_EQ(client.document(), nullptr);
    EXPECT_EQ(client.undoManager(), nullptr);
    // With no document set, broadcasting must not fail.
    client.broadcastPluginChanged();

    auto document = std::make_shared<RWDocument>();
    client.setDocument(document);
    EXPECT_EQ(client.document(), document);
    // The undo manager handed out points at the document's own member.
    EXPECT_EQ(client.undoManager().get(), &document->undoManager());

    // A held undo manager keeps its document alive; the page alone does not.
    std::weak_ptr<RWDocument> watch = document;
    auto undo = client.undoManager();
    document.reset();
    // Only the undo manager's pointer is left, and it still keeps the document alive.
    EXPECT_FALSE(watch.expired());
    undo.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(client.document(), nullptr);
}

TEST(RWTextViewPluginClientTest, BroadcastMarksTheDocumentChanged)
{
    RWTextViewPluginClient client;
    const auto document = std::make_shared<RWDocument>();
    client.setDocument(document);
    EXPECT_FALSE(document->isChanged());
    client.broadcastPluginChanged();
    client.broadcastPluginChanged();
    EXPECT_TRUE(document->isChanged());
    // Two broadcasts count two changes; clearChanged then resets the flag.
    EXPECT_EQ(document->changeCount(), 2);
    document->clearChanged();
    EXPECT_FALSE(document->isChanged());
}

TEST(RWTextViewPluginClientTest, DocumentsHaveDistinctLastingKeys)
{
    const RWDocument a;
    const RWDocument b;
    EXPECT_FALSE(a.key().isEmpty());
    // Each document gets its own key, and repeated reads answer the same key.
    EXPECT_NE(a.key(), b.key());
    EXPECT_EQ(a.key(), a.key());
}

TEST(RWTextViewPluginClientTest, PageIdComesFromTheHostPage)
{
    const RWTextViewPluginClient first;
    const RWTextViewPluginClient second;
    EXPECT_FALSE(first.uniqueID().isEmpty());
    EXPECT_NE(first.uniqueID(), second.uniqueID());
    // RWPageForPlugin answers the same page the client reports.
    EXPECT_EQ(RWPageForPlugin(&first), first.hostPage());

    RWTextViewPluginClient client;
    auto page = std::make_shared<RWPage>();
    page->setPageID("42");
    page->setTitle("Home");
    client.setHostPage(page);
    EXPECT_EQ(client.uniqueID(), "42");
    EXPECT_EQ(RWPageForPlugin(&client)->title(), "Home");

    client.setHostPage(nullptr);
    // Without a host page the ID is null, not empty, and a null client gives a null page.
    EXPECT_TRUE(client.uniqueID().isNull());
    EXPECT_EQ(RWPageForPlugin(&client), nullptr);
    EXPECT_EQ(RWPageForPlugin(nullptr), nullptr);
}

} // namespace
