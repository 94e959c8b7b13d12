#pragma once

#include <string_view>

/** True when a processing instruction ("<?") stands after the first element of an XML text
    begins. JUCE's parser skips one as white space inside an element, and when text follows it
    steps back before it to read that text, stops at its "<" and skips it again, for ever. The
    documents we read (our states, presets and settings) hold none past the declaration at
    their top. */
inline bool holdsInstructionInside (std::string_view s)
{
    auto root = s.find ('<');
    while (root != std::string_view::npos && root + 1 < s.size() && (s[root + 1] == '?' || s[root + 1] == '!'))
        root = s.find ('<', root + 1);

    return root != std::string_view::npos && s.find ("<?", root) != std::string_view::npos;
}
