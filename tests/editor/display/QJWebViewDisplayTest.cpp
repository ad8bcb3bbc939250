#include "editor/views/QJWebView.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(QJWebViewDisplayTest, ReportsLayout)
{
    QJWebView view;
    view.resize(400, 300);
    view.show();
    QSignalSpy snapshots(&view.layoutMirror(), &QJLayoutMirror::changed);
    view.loadDocument(QStringLiteral("<html><body id='b'><div id='a' tag='slice' uid='u1' style='height:50px'>x</div></body></html>"),
                      QUrl(QStringLiteral("file:///")));
    ASSERT_TRUE(snapshots.wait(20000));
    auto element = view.layoutMirror().element(QStringLiteral("a"));
    ASSERT_TRUE(element);
    EXPECT_EQ(element->box.height(), 50);
}

} // namespace
