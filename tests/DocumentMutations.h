#pragma once

// Seeded random damage to a saved state or preset document, the kind a hand merge, an editor
// or a broken disk leaves: children repeated, dropped or moved, odd values and ids, foreign
// children, attributes written twice, stray text. For round-trip tests: whatever a restore
// accepts must save and restore to the same values.

#include "processor/ParameterIds.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <string>

namespace documentmutation
{
inline juce::String pick (juce::Random& random, std::initializer_list<const char*> choices)
{
    const auto index = random.nextInt ((int) choices.size());
    return juce::String::fromUTF8 (*(choices.begin() + index));
}

inline juce::String oddValue (juce::Random& random)
{
    if (random.nextBool())
        return juce::String (random.nextDouble() * 2000.0 - 500.0);

    return pick (random, { "nan", "-inf", "1e999", "-1e300", "", "abc", "0x1F", " 0.5 ", "1,5", "5e-324",
                           "0.30000000000000004", "-0", "99999999999", "1.0abc", "\xc3\xa9" });
}

inline juce::String oddId (juce::Random& random)
{
    return pick (random, { ParamId::fmPitch, ParamId::masterVolume, ParamId::adsrDecayMax, ParamId::inputMode,
                           ParamId::pitchMode, ParamId::keyGate, ParamId::tuneAmount, "keyPlay", "scaleKey", "FMPITCH",
                           "fmPitch ", "", "unknownId" });
}

/** One structural change to root, chosen by random. */
inline void changeOnce (juce::XmlElement& root, juce::Random& random)
{
    const int numChildren = root.getNumChildElements();
    auto* child = numChildren > 0 ? root.getChildElement (random.nextInt (numChildren)) : nullptr;

    switch (random.nextInt (11))
    {
        case 0: // a child repeated, with its own value or another
            if (child != nullptr)
            {
                auto* copy = new juce::XmlElement (*child);

                if (random.nextBool())
                    copy->setAttribute ("value", oddValue (random));

                root.insertChildElement (copy, random.nextInt (numChildren + 1));
            }
            break;
        case 1: // a child dropped
            if (child != nullptr)
                root.removeChildElement (child, true);
            break;
        case 2: // a child moved
            if (child != nullptr)
            {
                root.removeChildElement (child, false);
                root.insertChildElement (child, random.nextInt (numChildren));
            }
            break;
        case 3:
            if (child != nullptr)
                child->setAttribute ("value", oddValue (random));
            break;
        case 4:
            if (child != nullptr)
            {
                if (random.nextInt (4) == 0)
                    child->removeAttribute ("id");
                else
                    child->setAttribute ("id", oddId (random));
            }
            break;
        case 5: // another element name
            if (child != nullptr)
                child->setTagName (pick (random, { "NOTE", "param", "PARAMS" }));
            break;
        case 6: // a foreign child naming a parameter
        {
            auto* foreign = new juce::XmlElement (pick (random, { "NOTE", "VALUE", "PARAM" }));
            foreign->setAttribute ("id", oddId (random));

            if (random.nextInt (3) != 0)
                foreign->setAttribute ("value", oddValue (random));

            root.insertChildElement (foreign, random.nextInt (numChildren + 1));
            break;
        }
        case 7:
            root.setAttribute (pick (random, { "genOrder", "outOrder", "arpSteps", "currentProgram", "uiWidth",
                                               "simpleView", "custom" }),
                               pick (random, { "4,3,2,1,0", "1,0", "0,1,2,3", "", "x", "0,0.5,2,1;1", "-1", "21",
                                               "99999999999", "1" }));
            break;
        case 8: root.removeAttribute (pick (random, { "genOrder", "outOrder", "arpSteps", "currentProgram" })); break;
        case 9: // a value the tree reads as binary data
            if (child != nullptr)
                child->setAttribute (pick (random, { "base64:value", "base64:id" }),
                                     pick (random, { "AAAA", "Zm1QaXRjaA==", "not base64!" }));
            break;
        default: // a child of a child
            if (child != nullptr)
                child->createNewChildElement ("PARAM")->setAttribute ("id", oddId (random));
            break;
    }
}

/** Splices text into a random element's opening tag (an attribute, possibly one it has
    already) or between two elements (stray text). */
inline void spliceText (std::string& text, juce::Random& random)
{
    std::vector<size_t> tagNameEnds, gaps;

    for (size_t i = 0; i + 1 < text.size(); ++i)
    {
        if (text[i] == '<' && text[i + 1] != '/' && text[i + 1] != '?' && text[i + 1] != '!')
            tagNameEnds.push_back (text.find_first_of (" />", i + 1));
        else if (text[i] == '>' && text[i + 1] == '<')
            gaps.push_back (i + 1);
    }

    if (random.nextInt (5) == 0 && ! gaps.empty())
    {
        text.insert (gaps[(size_t) random.nextInt ((int) gaps.size())], "stray text");
        return;
    }

    if (tagNameEnds.empty())
        return;

    const auto at = tagNameEnds[(size_t) random.nextInt ((int) tagNameEnds.size())];
    const auto name = pick (random, { "value", "id", "genOrder", "arpSteps", "presetPath", "base64:value" });
    text.insert (at, " " + name.toStdString() + "=\"" + oddValue (random).toStdString() + "\"");
}

/** The text of original after one to three structural changes and, one time in three, a
    spliced attribute or stray text; written on one line, as a host state is. */
inline std::string mutate (const juce::XmlElement& original, juce::Random& random)
{
    juce::XmlElement copy (original);

    for (int n = 1 + random.nextInt (3); --n >= 0;)
        changeOnce (copy, random);

    auto text = copy.toString (juce::XmlElement::TextFormat().singleLine()).toStdString();

    if (random.nextInt (3) == 0)
        spliceText (text, random);

    return text;
}
} // namespace documentmutation
