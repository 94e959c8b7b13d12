// The processor's editor is made here, on the editor's side of the build: the processor
// library includes no editor header, and every target that links the processor links this.
#include "BrimvatAudioProcessorEditor.h"

#include "ui/look/FontWarmUp.h"

juce::AudioProcessorEditor* BrimvatAudioProcessor::createEditor()
{
    // The editor uses fonts from its construction on. The process's first one has them made
    // on the warm-up's thread while this thread makes the desktop; only then is it built.
    fontwarmup::finishBeforeFontsAreUsed();
    return new BrimvatAudioProcessorEditor (*this);
}
