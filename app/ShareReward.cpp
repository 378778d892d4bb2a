/*
 * Holds the process-wide flag that arms the daily share award.
 */
#include "app/ShareReward.h"

bool shareRewardArmed = false;
