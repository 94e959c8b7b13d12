#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The editor's design surface: every child of the editor lives on it, laid out at 1200 × 800
    and scaled into the window as a whole. Its paint only calls onPaint (the backdrop). */
class EditorContent : public juce::Component
{
public:
    EditorContent();
    ~EditorContent() override;

    void paint (juce::Graphics&) override;

    std::function<void (juce::Graphics&)> onPaint;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorContent)
};
