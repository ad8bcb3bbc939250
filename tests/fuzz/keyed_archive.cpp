#include "../support/QJArchiveFixture.h"

#include "host/QJColorCoding.h"
#include "host/RWLinkCoding.h"

#include <QtGlobal>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Decodes arbitrary bytes as a keyed archive with every codec and a test class
// registered, writes what came back, reads that again and requires the second
// write to match the first (and a whole read to stay whole): reading never
// crashes, and whatever it accepts is stable under rewriting.
namespace {

const QJArchiveClassRegistry &registry()
{
    static QJArchiveClassRegistry *shared = [] {
        // The reader logs every refusal; a fuzz run would spend its time printing.
        if (qEnvironmentVariableIsEmpty("QJ_FUZZ_VERBOSE"))
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        static QJArchiveClassRegistry instance;
        QJTestShape::registerIn(instance);
        QJColorCoding::registerCoding(instance);
        RWLinkCoding::registerCoding(instance);
        instance.seal();
        return &instance;
    }();
    return *shared;
}

QJAcceptedClasses accepted()
{
    return QJAcceptedClasses::propertyListValues()
        .add(QStringLiteral("NSNull"))
        .add(QStringLiteral("NSURL"))
        .add(QStringLiteral("NSColor"))
        .add(QStringLiteral("RWLink"))
        .add(QStringLiteral("QJTestShape"))
        .allowSubstitution()
        .allowOpaque();
}

QByteArray write(const QVariant &value)
{
    QJKeyedArchiver archiver(registry());
    archiver.encodeObject(value, "root");
    return archiver.finishEncoding();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QJArchiveLimits limits;
    limits.maxObjects = 200000;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));

    QJKeyedUnarchiver first(bytes, limits, registry());
    const QVariant value = first.decodeObject("root", accepted());
    const bool whole = !first.isLossy();
    first.containsValueForKey("root");
    first.decodeInt32("root");
    first.decodeDouble("root");
    first.decodeBytes("root");

    const QByteArray written = write(value);
    QJKeyedUnarchiver second(written, limits, registry());
    const QVariant again = second.decodeObject("root", accepted());
    // A kept malformed object stays malformed, so only a whole read must stay whole.
    if (whole && second.isLossy()) {
        std::fprintf(stderr, "a rewritten archive no longer reads whole\n");
        std::abort();
    }
    if (write(again) != written) {
        std::fprintf(stderr, "a rewritten archive writes differently the second time\n");
        std::abort();
    }
    return 0;
}
