#include "publish/QJPageTemplate.h"

#include <gtest/gtest.h>

namespace {

TEST(PageTemplate, FillsEachSlotOnceWithoutReadingValuesAgain)
{
    const QJPageTemplate page(QStringLiteral("<title>{{title}}</title>{{content}}{{unset}} {{open"));
    // A value that looks like a slot is written as it stands: a page title or
    // block content holding "{{content}}" must not pull the content in again.
    EXPECT_EQ(page.fill({{QStringLiteral("title"), QStringLiteral("{{content}}")},
                         {QStringLiteral("content"), QStringLiteral("<p>{{title}}</p>")}}),
              QStringLiteral("<title>{{content}}</title><p>{{title}}</p> {{open"));
}

TEST(PageTemplate, TheBuiltInTemplateHasEverySlotThePublisherFills)
{
    const QStringList names = QJPageTemplate::standard().slotNames();
    for (const char *name : {"phpPrologue", "title", "commonFiles", "pageStyleSheet", "pageHTML", "content", "scripts"})
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name;
    EXPECT_TRUE(QJPageTemplate::standard().fill({}).contains(QLatin1String("<!DOCTYPE html>")));
}

} // namespace
