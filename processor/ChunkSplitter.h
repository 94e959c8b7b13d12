#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Walks a host block as the renderer needs it: every MIDI event is handed over at its
    frame, and the frames between events are rendered in chunks no longer than the
    scratch buffers (`maxChunk`), so a host block larger than announced still fits.

    onEvent (const juce::MidiMessageMetadata&) is called for every event, in stream order,
    before the chunk that starts at its frame (the event's samplePosition); events at or
    beyond numFrames come after the last chunk. The event is handed over as it lies in the
    buffer: turning a long one (SysEx) into a juce::MidiMessage would allocate. beforeChunk() runs before each chunk (the key may have changed),
    onChunk (int start, int length) renders one chunk. Never allocates. */
template <typename OnEvent, typename BeforeChunk, typename OnChunk>
void splitIntoChunks (const juce::MidiBuffer& midi, int numFrames, int maxChunk, OnEvent&& onEvent,
                      BeforeChunk&& beforeChunk, OnChunk&& onChunk)
{
    maxChunk = juce::jmax (1, maxChunk);
    auto it = midi.cbegin();
    const auto end = midi.cend();
    int pos = 0;

    while (pos < numFrames)
    {
        for (; it != end && (*it).samplePosition <= pos; ++it)
            onEvent (*it);

        beforeChunk();

        const int next = (it != end && (*it).samplePosition < numFrames) ? (*it).samplePosition : numFrames;
        const int length = juce::jmin (next - pos, maxChunk);
        onChunk (pos, length);
        pos += length;
    }

    for (; it != end; ++it)
        onEvent (*it);
}
