// A host's render session from the input: rate, block sizes, parameter changes and raw MIDI.
#include "FuzzSupport.h"
#include "fuzz/FuzzEntries.h"

#include "tests/AllocationProbe.h"

#include <cmath>

using namespace FuzzSupport;

namespace
{
// The rate byte is taken modulo 6 to pick from these.
const double rates[] { 22050.0, 32000.0, 44100.0, 48000.0, 96000.0, 192000.0 };
constexpr int maxFrames = 16384; // over the whole input; a block may be cut short by it
constexpr int maxBlockFrames = 4096;
constexpr int maxEvents = 32;
constexpr int maxParameterChanges = 16;

/** A playing transport at a fixed tempo, moved on after each block. */
struct FixedTempo : juce::AudioPlayHead
{
    double bpm = 120.0;
    double ppq = 0.0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        return info;
    }
};

void changeParameters (BrimvatAudioProcessor& p, ByteReader& in)
{
    const auto& parameters = p.getParameters();

    // At most 16 changes, whatever the count byte says.
    for (int n = std::min ((int) in.byte(), maxParameterChanges); n > 0; --n)
    {
        auto* param = parameters[in.byte() % parameters.size()];
        // A byte of 255 maps to 1.0, the top of the normalised range.
        param->setValueNotifyingHost ((float) in.byte() / 255.0f);
    }
}

/** True for an event that can start a note: a note-on with its two data bytes and a velocity. */
bool isWholeNoteOn (const juce::MidiMessageMetadata& event)
{
    return event.numBytes >= 3 && (event.data[0] & 0xf0) == 0x90 && event.data[2] != 0;
}
} // namespace

FuzzEntries::Verdict FuzzEntries::renderBlocks (const std::uint8_t* data, std::size_t size)
{
    ByteReader in (data, size);
    double rate = rates[in.byte() % 6];
    // Announced block sizes from 1 to 2041 (1 + 255 * 8), which may be smaller or larger than the
    // blocks actually sent.
    const int announced = 1 + in.byte() * 8;
    const int channels = in.byte() % 2 + 1;
    const int program = in.byte();
    const int tempo = in.byte();

    FixedTempo playHead;
    // Tempos from 2 to 510 bpm. A tempo byte of 0 instead leaves the processor with no play head.
    playHead.bpm = 2.0 * tempo;

    BrimvatAudioProcessor p;
    // A fixed seed makes each input render the same way every time it is replayed.
    p.seedRandomGenerators (0x5eed);
    p.setCurrentProgram (program % p.getNumPrograms());
    changeParameters (p, in);
    p.setPlayHead (tempo != 0 ? &playHead : nullptr);
    p.setRateAndBufferSizeDetails (rate, announced);
    p.prepareToPlay (rate, announced);

    juce::AudioBuffer<float> buffer (channels, maxBlockFrames);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    bool noteOnSent = false;

    for (int rendered = 0; rendered < maxFrames && ! in.atEnd();)
    {
        // 0 to 4096 frames per block, cut to what is left of the 16384 total.
        const int frames = std::min (in.u16() % (maxBlockFrames + 1), maxFrames - rendered);

        const auto flags = in.byte();

        if ((flags & 1) != 0)
            changeParameters (p, in);

        if ((flags & 2) != 0)
        {
            // Hosts prepare again when their rate or block size changes.
            const double newRate = rates[in.byte() % 6];
            const int newAnnounced = 1 + in.byte() * 8;
            p.releaseResources();
            p.setRateAndBufferSizeDetails (newRate, newAnnounced);
            p.prepareToPlay (newRate, newAnnounced);
            rate = newRate;
        }

        midi.clear();

        for (int n = in.byte() % (maxEvents + 1); n > 0; --n)
        {
            // Positions may reach up to seven frames past the block's end.
            const int position = in.u16() % (frames + 8);
            // 0 to 7 raw bytes, so an event may be truncated or malformed.
            const auto bytes = in.bytes (in.byte() % 8);

            if (! bytes.empty())
                midi.addEvent (bytes.data(), (int) bytes.size(), position);
        }

        // noteOnSent stays true once any block has carried a complete note-on, since voices may
        // ring on into later blocks.
        for (const auto event : midi)
            noteOnSent = noteOnSent || isWholeNoteOn (event);

        // avoidReallocating keeps the buffer's 4096-frame storage, so resizing never allocates.
        // keepExistingContent false means the block's starting contents are not defined.
        buffer.setSize (channels, frames, false, false, true);
        // Only allocations made while armed count, so the checks that follow and the building of
        // MIDI above are not counted.
        AllocationProbe::reset();
        {
            const AllocationProbe::Armed armed;
            p.processBlock (buffer, midi);
        }

        if (AllocationProbe::events.load() != 0)
            return "processBlock allocated or freed: " + AllocationProbe::describeFirstEvent();

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < frames; ++i)
                if (const auto x = buffer.getSample (ch, i); ! (std::abs (x) <= 1.0f))
                    return "output sample " + std::to_string (i) + " of channel " + std::to_string (ch) + " is "
                           + juce::String (x).toStdString();

        if (! noteOnSent && p.activeVoiceCount.load() != 0)
            return "a voice plays though no complete note-on was sent";

        // A zero-frame block still counts as one, so the loop ends after at most 16384 blocks.
        rendered += std::max (frames, 1);
        // Advances by the beats the block covered. For example, 4410 frames at 120 bpm and 44100
        // Hz move ppq on by 0.2.
        playHead.ppq += playHead.bpm / 60.0 * frames / rate;
    }

    return {};
}
