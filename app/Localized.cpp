/*
 * Looks up the app's texts in the main bundle's strings table.
 */
#include "app/Localized.h"

#include "platform/core/Bundle.h"

std::string Localized::text(const std::string& key) {
    return core::Bundle::mainBundle().localizedString(key);
}
