#pragma once

// The readability rules of the editor's texts, applied to what a TextRecordingContext noted
// while a picture was painted and to the finished picture itself:
//   - cut: a text shows an ellipsis (unless its owner allows one, with the whole text in the
//     tooltip), has ink outside the clip it was drawn into or outside the picture, or is
//     squeezed sideways past the limit;
//   - overlap: two texts' glyphs touch, or two texts on one line stand closer than a word space
//     and a half, so that they read as one;
//   - drawn over: something drawn later changes part of a text's glyphs (a later drawing that
//     covers the whole text, like a dimming cover or an opaque page, is not "over" it: a
//     dimmed text is judged by its contrast, a hidden one not at all);
//   - contrast: the text's colour in the picture against the pixels around it, as the WCAG
//     contrast ratio, at least 4.5 : 1, or 3 : 1 for bold text of 14 design pixels and more.

#include "TextContrast.h"
#include "TextRecorder.h"

#include <functional>
#include <vector>

namespace editortest
{
struct ReadabilityRules
{
    float designScale = 1.0f;             // device pixels per design pixel
    float minimumContrast = 4.5f;         // WCAG AA for text
    float largeBoldContrast = 3.0f;       // WCAG AA for large text
    float largeBoldHeight = 14.0f;        // design pixels (font height) from which bold text is large
    float minimumHorizontalScale = 0.85f; // squeezing beyond this distorts the letters
    float minimumGapInSpaces = 1.5f;      // two texts on one line: at least this many word spaces apart

    /** Whether an ellipsis in this text is meant (its whole text is in its owner's tooltip). */
    std::function<bool (const DrawnText&)> ellipsisAllowed;
    /** Whether the text belongs to something shown as inactive (disabled, or under the cover
        of a block that is off or not heard): its contrast is lowered on purpose, and the cover's
        hatching is drawn over it on purpose. */
    std::function<bool (const DrawnText&)> inactive;
};

/** One broken rule. */
struct ReadabilityFault
{
    juce::String kind; // "cut", "squeezed", "overlap", "run together", "drawn over", "contrast"
    juce::String description;
};

/** The faults of the texts of one picture; final is the finished picture the texts were noted
    in (the same pixels as the context's target). */
std::vector<ReadabilityFault> findReadabilityFaults (const std::vector<DrawnText>& texts, const juce::Image& final,
                                                     const ReadabilityRules& rules);
} // namespace editortest
