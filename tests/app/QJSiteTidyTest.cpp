#include "app/QJSampleSite.h"

#include <gtest/gtest.h>

// Debian's `tidy` reads the published sample pages: no errors and no
// warnings, with the three HTML output settings all off and all on.
namespace {

TEST(QJSiteTidy, PublishedPagesAreCleanWithEveryOutputSetting)
{
    for (const QStringList &options : QJSampleSite::htmlOutputSettings()) {
        SCOPED_TRACE(options.join(QLatin1Char(' ')).toStdString());
        const auto out = QJSampleSite::publish(options);
        for (const QString &page : QJSampleSite::pages(*out))
            QJSampleSite::expectTidyClean(page);
    }
}

} // namespace
