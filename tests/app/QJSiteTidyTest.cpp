#include "app/QJSampleSite.h"

#include <gtest/gtest.h>

// Debian's `tidy` reads the published pages of both sample sites: no errors
// and no warnings, with the three HTML output settings all off and all on.
namespace {

TEST(QJSiteTidy, PublishedPagesAreCleanWithEveryOutputSetting)
{
    const QString tidy = QJSampleSite::tool("tidy");
    ASSERT_FALSE(tidy.isEmpty());
    const QStringList settings[] = {
        {},
        {QStringLiteral("--html-comments"), QStringLiteral("--html-indents"), QStringLiteral("--html-linebreaks")}};
    const struct {
        QString folder;
        QStringList (*pages)(const QTemporaryDir &);
    } sites[] = {{QJSampleSite::siteFolder(), QJSampleSite::pages},
                 {QJSampleSite::textSiteFolder(), QJSampleSite::textSitePages}};
    for (const auto &site : sites) {
        for (const QStringList &options : settings) {
            const auto out = QJSampleSite::publish(options, site.folder);
            for (const QString &page : site.pages(*out)) {
                SCOPED_TRACE((page + QLatin1Char(' ') + options.join(QLatin1Char(' '))).toStdString());
                const auto run = QJSampleSite::run(tidy, {QStringLiteral("-q"), QStringLiteral("-e"), page}, 60000);
                ASSERT_TRUE(run.finished);
                // tidy answers 0 when clean, 1 for warnings and 2 for errors.
                EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
                EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
            }
        }
    }
}

} // namespace
