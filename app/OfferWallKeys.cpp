/*
 * Reads the offer wall's keys from deployment settings on every call; an unset key returns an
 * empty string.
 */
#include "app/OfferWallKeys.h"

#include "platform/core/Settings.h"

std::string OfferWallKeys::adWallApplicationKey() {
    return core::Settings::getString("offerWall.appKey").value_or("");
}

std::string OfferWallKeys::adWallScorePasswordKey() {
    return core::Settings::getString("offerWall.scorePasswordKey").value_or("");
}
