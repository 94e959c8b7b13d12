#include "ModalBank.h"

#include <juce_core/juce_core.h>

#include <algorithm>

ModalBank::ModalBank()
{
    // A fixed seed keeps the Random spacing identical across instances, sessions and machines.
    juce::Random random (6221086);

    for (int k = 0; k < maxModes; ++k)
    {
        const auto r = random.nextFloat();
        randomRatios[(size_t) k] = std::pow ((float) (k + 1), 1.32f) * (0.7f + 0.9f * r);
    }

    std::sort (randomRatios.begin(), randomRatios.end());
    randomRatios[0] = 1.0f;

    // Keep neighbouring modes at least 6 % apart.
    for (size_t k = 1; k < randomRatios.size(); ++k)
        randomRatios[k] = std::max (randomRatios[k], 1.06f * randomRatios[k - 1]);
}

void ModalBank::reset() noexcept
{
    for (auto& mode : modes)
    {
        mode.gain = 0.0f;
        mode.level = 0.0f;
        mode.s1 = 0.0f;
        mode.s2 = 0.0f;
    }

    root = targetRoot;
    activeModes = numModes;
    dcIn = 0.0f;
    dcOut = 0.0f;
    inEnv = 0.0f;
    outEnv = 0.0f;
    makeupGain = 1.0f;
    dirty = true;
}
