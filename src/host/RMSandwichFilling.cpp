/*
 * Makes a new filling holding copies of the three given parts; each call answers its own object.
 */
#include "host/RMSandwichFilling.h"

std::shared_ptr<RMSandwichFilling> RMSandwichFilling::sandwichFillingWithDictionary(
    const QVariantMap &dictionary, const Files &files, const Subsandwiches &subsandwiches)
{
    auto filling = std::make_shared<RMSandwichFilling>();
    filling->m_dictionary = dictionary;
    filling->m_files = files;
    filling->m_subsandwiches = subsandwiches;
    return filling;
}
