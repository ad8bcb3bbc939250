/*
 * Keeps a sandwich's fillings in a map keyed by version and sends every part accessor to the
 * version 0 entry. Readers copy a part out of that filling, or answer an empty part when it is
 * absent. The single-entry setters read a copy of the part, insert one key and write the whole
 * part back, so the first write of any part creates the filling.
 */
#include "host/RMSandwich.h"

namespace {
// The only version the system reads and writes.
constexpr int currentVersion = 0;
}

std::shared_ptr<RMSandwich> RMSandwich::sandwichWithType(const QString &type)
{
    auto sandwich = std::make_shared<RMSandwich>();
    sandwich->m_type = type;
    return sandwich;
}

std::shared_ptr<RMSandwichFilling> RMSandwich::sandwichFillingForVersion(int version) const
{
    // QMap::value answers a default-constructed, null pointer for a version never set.
    return m_fillings.value(version);
}

void RMSandwich::setSandwichFilling(const std::shared_ptr<RMSandwichFilling> &filling, int version)
{
    // Removing on null keeps null entries out of the map, so absence and null mean the same thing.
    if (filling)
        m_fillings.insert(version, filling);
    else
        m_fillings.remove(version);
}

std::shared_ptr<RMSandwichFilling> RMSandwich::filling() const
{
    return sandwichFillingForVersion(currentVersion);
}

void RMSandwich::setFilling(const std::shared_ptr<RMSandwichFilling> &filling)
{
    setSandwichFilling(filling, currentVersion);
}

RMSandwichFilling &RMSandwich::ensureFilling()
{
    // operator[] inserts a null entry when version 0 is absent. It is replaced at once, so no null
    // entry stays behind.
    auto &filling = m_fillings[currentVersion];
    if (!filling)
        filling = std::make_shared<RMSandwichFilling>();
    return *filling;
}

QVariantMap RMSandwich::dictionary() const
{
    const auto current = filling();
    return current ? current->dictionary() : QVariantMap();
}

RMSandwichFilling::Files RMSandwich::files() const
{
    const auto current = filling();
    return current ? current->files() : RMSandwichFilling::Files();
}

RMSandwichFilling::Subsandwiches RMSandwich::subsandwiches() const
{
    const auto current = filling();
    return current ? current->subsandwiches() : RMSandwichFilling::Subsandwiches();
}

void RMSandwich::setDictionary(const QVariantMap &dictionary)
{
    ensureFilling().setDictionary(dictionary);
}

void RMSandwich::setFiles(const RMSandwichFilling::Files &files)
{
    ensureFilling().setFiles(files);
}

void RMSandwich::setSubsandwiches(const RMSandwichFilling::Subsandwiches &subsandwiches)
{
    ensureFilling().setSubsandwiches(subsandwiches);
}

void RMSandwich::setDictionaryObject(const QVariant &object, const QString &key)
{
    QVariantMap dictionary = this->dictionary();
    dictionary.insert(key, object);
    setDictionary(dictionary);
}

void RMSandwich::setFile(const QString &path, const QString &name)
{
    RMSandwichFilling::Files files = this->files();
    // Keyed by name, so a repeated name replaces the earlier path: setFile("/a/x.png", "x") and
    // then setFile("/b/x.png", "x") leave one entry, pointing at /b/x.png.
    files.insert(name, path);
    setFiles(files);
}

void RMSandwich::setSubsandwich(const std::shared_ptr<RMSandwich> &subsandwich, const QString &name)
{
    RMSandwichFilling::Subsandwiches subsandwiches = this->subsandwiches();
    subsandwiches.insert(name, subsandwich);
    setSubsandwiches(subsandwiches);
}
