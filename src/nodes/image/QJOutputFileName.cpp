#include "nodes/image/QJOutputFileName.h"

#include "host/RMString.h"

namespace {

// Linux refuses a file name longer than this many bytes.
constexpr qsizetype maximumNameBytes = 255;

} // namespace

QString QJOutputFileName::fitted(const QString &name, const QString &suffix)
{
    // The escaper's own 255-byte cut leaves no room for the suffix.
    QString fitted = RMString::stringEscapedForFilename(name);
    const qsizetype room = maximumNameBytes - suffix.toUtf8().size();
    while (fitted.toUtf8().size() > room) {
        fitted.chop(1);
        if (!fitted.isEmpty() && fitted.back().isHighSurrogate())
            fitted.chop(1);
    }
    return fitted + suffix;
}

QString QJOutputFileName::addressSegment(const QString &name)
{
    QString encoded = name;
    encoded.replace(QLatin1Char('%'), QStringLiteral("%25"));
    encoded.replace(QLatin1Char('#'), QStringLiteral("%23"));
    encoded.replace(QLatin1Char('?'), QStringLiteral("%3F"));
    return encoded;
}
