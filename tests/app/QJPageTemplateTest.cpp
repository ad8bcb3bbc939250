#include "publish/QJPageTemplate.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// The template written with the values, read back as text.
QString filled(const QJPageTemplate &page, const QMap<QString, QString> &values)
{
    QMap<QString, QByteArray> bytes;
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        bytes.insert(value.key(), value->toUtf8());
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    page.write(out, bytes);
    return QString::fromUtf8(out.data());
}

TEST(PageTemplate, FillsEachSlotOnceWithoutReadingValuesAgain)
{
    const QJPageTemplate page(QStringLiteral("<title>{{title}}</title>{{content}}{{unset}} {{open"));
    // A value that looks like a slot is written as it stands: a page title or
    // block content holding "{{content}}" must not pull the content in again.
    EXPECT_EQ(filled(page, {{QStringLiteral("title"), QStringLiteral("{{content}}")},
                            {QStringLiteral("content"), QStringLiteral("<p>{{title}}</p>")}}),
              QStringLiteral("<title>{{content}}</title><p>{{title}}</p> {{open"));
}

TEST(PageTemplate, TheBuiltInTemplateHasEverySlotThePublisherFills)
{
    const QStringList names = QJPageTemplate::standard().slotNames();
    for (const char *name : {"phpPrologue", "title", "commonFiles", "siteStyleSheets", "pageStyleSheet", "pageHTML", "siteHTML",
                             "content", "scripts"})
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name;
    EXPECT_TRUE(filled(QJPageTemplate::standard(), {}).contains(QLatin1String("<!DOCTYPE html>")));
}

} // namespace
