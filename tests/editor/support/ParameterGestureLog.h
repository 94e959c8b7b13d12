#pragma once

// Records what a control sends a host: gesture begins and ends and value changes of chosen
// parameters of a real processor, in order, as text ("begin pitchRoot", "pitchRoot = 36",
// "end pitchRoot") that a table of cases can compare.

#include "processor/BrimvatAudioProcessor.h"

#include <initializer_list>
#include <vector>

namespace editortest
{
class ParameterGestureLog : private juce::AudioProcessorParameter::Listener
{
public:
    ParameterGestureLog (BrimvatAudioProcessor& p, std::initializer_list<const char*> ids)
        : processor (p)
    {
        for (const auto* id : ids)
            if (auto* parameter = processor.apvts.getParameter (id))
            {
                parameter->addListener (this);
                watched.push_back (parameter);
            }
    }

    ~ParameterGestureLog() override
    {
        for (auto* parameter : watched)
            parameter->removeListener (this);
    }

    /** Everything recorded, joined by ", " ("" for nothing). */
    juce::String text() const { return events.joinIntoString (", "); }

    void clear() { events.clear(); }

    juce::StringArray events;

private:
    juce::RangedAudioParameter* parameterAt (int index) const
    {
        return dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
    }

    void parameterValueChanged (int index, float newValue) override
    {
        if (auto* parameter = parameterAt (index))
        {
            const auto plain = parameter->convertFrom0to1 (newValue);
            const auto whole = juce::approximatelyEqual (plain, std::round (plain));
            events.add (parameter->getParameterID() + " = "
                        + (whole ? juce::String (juce::roundToInt (plain)) : juce::String (plain, 3)));
        }
    }

    void parameterGestureChanged (int index, bool starting) override
    {
        if (auto* parameter = parameterAt (index))
            events.add ((starting ? "begin " : "end ") + parameter->getParameterID());
    }

    BrimvatAudioProcessor& processor;
    std::vector<juce::RangedAudioParameter*> watched;
};
} // namespace editortest
