#include "app/QJSampleSite.h"

#include <gtest/gtest.h>

// Debian's `tidy` reads the published pages of both sample sites: no errors
// and no warnings, with the three HTML output settings all off and all on.
namespace {

TEST(QJSiteTidy, PublishedPagesAreCleanWithEveryOutputSetting)
{
    const struct {
        QString folder;
        QStringList (*pages)(const QTemporaryDir &);
    } sites[] = {{QJSampleSite::siteFolder(), QJSampleSite::pages},
                 {QJSampleSite::textSiteFolder(), QJSampleSite::textSitePages}};
    for (const auto &site : sites) {
        for (const QStringList &options : QJSampleSite::htmlOutputSettings()) {
            SCOPED_TRACE((site.folder + QLatin1Char(' ') + options.join(QLatin1Char(' '))).toStdString());
            const auto out = QJSampleSite::publish(options, site.folder);
            for (const QString &page : site.pages(*out))
                QJSampleSite::expectTidyClean(page);
        }
    }
}

} // namespace
