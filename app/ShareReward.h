#pragma once

// Set when the user opens the More screen's share sheet; from then on, for
// the rest of the process, a successful WeChat send earns the daily share
// award instead of asking for a full-screen ad. Never cleared. Main thread only.
extern bool shareRewardArmed;
