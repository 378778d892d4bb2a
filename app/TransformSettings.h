#pragma once

// The three settings of the pitch/tempo transform.
struct TransformSettings {
    float speed = 0; // tempo change in percent (tempo = 1 + 0.01 x)
    int tone = 0;    // pitch change in whole semitones
    float zheng = 0; // rate change in percent (rate = 1 + 0.01 x)

    bool operator==(const TransformSettings&) const = default;
};
