#include "EditorContent.h"

EditorContent::EditorContent() = default;

EditorContent::~EditorContent() = default;

void EditorContent::paint (juce::Graphics& g)
{
    if (onPaint)
        onPaint (g);
}
