#pragma once

#include <string>

// The offer wall's application key and score password, which the More and
// earn-points screens answer when asked. Deployment settings
// ("offerWall.appKey", "offerWall.scorePasswordKey"), never compiled in.
class OfferWallKeys {
  public:
    static std::string adWallApplicationKey();
    static std::string adWallScorePasswordKey();
};
