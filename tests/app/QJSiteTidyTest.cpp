#include "app/QJSampleSite.h"

#include <gtest/gtest.h>

// Debian's `tidy` reads the published pages of both sample sites: no errors
// and no warnings, with the three HTML output settings all off and all on.
// Every local reference of those pages and their style sheets names a file.
namespace {

struct Site {
    QString folder;
    QStringList (*pages)(const QTemporaryDir &);
};

// Made when asked: the source folder is known once the tests run.
QList<Site> sites()
{
    return {{QJSampleSite::siteFolder(), QJSampleSite::pages},
            {QJSampleSite::textSiteFolder(), QJSampleSite::textSitePages}};
}

TEST(QJSiteTidy, PublishedPagesAreCleanWithEveryOutputSetting)
{
    for (const Site &site : sites()) {
        for (const QStringList &options : QJSampleSite::htmlOutputSettings()) {
            SCOPED_TRACE((site.folder + QLatin1Char(' ') + options.join(QLatin1Char(' '))).toStdString());
            const auto out = QJSampleSite::publish(options, site.folder);
            for (const QString &page : site.pages(*out))
                QJSampleSite::expectTidyClean(page);
        }
    }
}

TEST(QJSiteTidy, EveryLocalReferenceResolves)
{
    for (const Site &site : sites()) {
        SCOPED_TRACE(site.folder.toStdString());
        const auto out = QJSampleSite::publish({}, site.folder);
        for (const QString &page : site.pages(*out))
            for (const QString &file : QJSampleSite::pageAndStyleSheets(page))
                EXPECT_EQ(QJSampleSite::unresolvedReferences(file), QStringList()) << file.toStdString();
    }
}

} // namespace
