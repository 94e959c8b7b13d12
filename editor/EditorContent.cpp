/*
 * Forwards painting to onPaint, draws the focus ring above every child, and takes its Tab order
 * from the keyboardfocus traverser.
 */
#include "EditorContent.h"

EditorContent::EditorContent() { setWantsKeyboardFocus (true); }

EditorContent::~EditorContent() = default;

void EditorContent::paint (juce::Graphics& g)
{
    if (onPaint)
        onPaint (g);
}

void EditorContent::paintOverChildren (juce::Graphics& g) { focusRing.paint (g); }

std::unique_ptr<juce::ComponentTraverser> EditorContent::createKeyboardFocusTraverser()
{
    return keyboardfocus::createTraverser (*this);
}
