#include "Arpeggiator.h"

Arpeggiator::Arpeggiator()
{
    static constexpr float accents[] { 1.0f, 0.55f, 0.7f, 0.55f };

    for (size_t i = 0; i < steps.size(); ++i)
    {
        auto& step = steps[i];
        step.on.store (true);
        step.velocity.store (accents[i % 4]);
        step.ratchet.store (1);
        step.chance.store (1.0f);
    }
}
