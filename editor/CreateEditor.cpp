// The processor's editor is made here, on the editor's side of the build: the processor
// library includes no editor header, and every target that links the processor links this.
#include "BrimvatAudioProcessorEditor.h"

juce::AudioProcessorEditor* BrimvatAudioProcessor::createEditor() { return new BrimvatAudioProcessorEditor (*this); }
