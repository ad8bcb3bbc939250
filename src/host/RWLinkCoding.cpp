/*
 * Registers the archive codec that turns a link into its keyed form and back. The encoder takes
 * the link out of the QVariant and writes href, title, name and internal, then the link's carried
 * extra keys. The decoder reads the three strings accepting only NSString objects, reads the flag
 * as a boolean, and gives the link the keys the unarchiver reports as carried. Registration
 * returns whatever the registry reports.
 */
#include "host/RWLinkCoding.h"

#include "foundation/QJArchiveClassRegistry.h"
#include "foundation/QJKeyedArchiver.h"
#include "foundation/QJKeyedUnarchiver.h"
#include "host/RWLink.h"

bool RWLinkCoding::registerCoding(QJArchiveClassRegistry &registry)
{
    QJArchiveValueCodec codec;
    codec.kind = QStringLiteral("RWLink");
    codec.readClasses = {QStringLiteral("RWLink")};
    // The class chain written for a link object: its own class, then NSObject.
    codec.writeChain = {QStringLiteral("RWLink"), QStringLiteral("NSObject")};
    codec.type = QMetaType::fromType<RWLink>();
    codec.encode = [](const QVariant &value, QJKeyedArchiver &coder) {
        const RWLink link = value.value<RWLink>();
        coder.encodeObject(link.href(), "href");
        coder.encodeObject(link.title(), "title");
        coder.encodeObject(link.name(), "name");
        coder.encodeObject(link.internal(), "internal");
        coder.encodeCarriedKeys(link.archivedExtraKeys());
    };
    codec.decode = [](QJKeyedUnarchiver &coder) -> std::optional<QVariant> {
        // Static, so the accepted-class set is built once and shared by every decode.
        static const QJAcceptedClasses text{QStringLiteral("NSString")};
        RWLink link;
        link.setHref(coder.decodeObject("href", text).toString());
        link.setTitle(coder.decodeObject("title", text).toString());
        link.setName(coder.decodeObject("name", text).toString());
        link.setInternal(coder.decodeBool("internal"));
        link.setArchivedExtraKeys(coder.carriedKeys());
        return QVariant::fromValue(link);
    };
    return registry.registerValueCodec(std::move(codec));
}
