// The processor's editor is made here, on the editor's side of the build: the processor
// library includes no editor header, and every target that links the processor links this.
#include "BrimvatAudioProcessorEditor.h"

#include "ui/look/FontWarmUp.h"

juce::AudioProcessorEditor* BrimvatAudioProcessor::createEditor()
{
    // The editor uses fonts from its construction on: the warm-up's thread must be done first.
    fontwarmup::waitUntilIdle();
    return new BrimvatAudioProcessorEditor (*this);
}

std::shared_ptr<void> BrimvatAudioProcessor::startEditorWarmUp() { return fontwarmup::start(); }
