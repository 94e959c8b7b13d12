#include "HeadlessHost.h"

#include <iostream>

namespace
{
const char* usage =
    "usage: brimvat-host PLUGIN.vst3 [options]\n"
    "  --out FILE.wav     render into this WAV file (32-bit float, stereo)\n"
    "  --seconds S        length of the render (default 4)\n"
    "  --rate HZ          sample rate (default 48000)\n"
    "  --block N          block size (default 512)\n"
    "  --midi FILE.mid    play this standard MIDI file instead of the built-in phrase\n"
    "  --program N        select program N before rendering\n"
    "  --state FILE       restore a saved state before rendering\n"
    "  --save-state FILE  write the plug-in's state after rendering\n"
    "  --quiet            no progress line\n"
    "Without --out it only loads the plug-in and prints its name, parameters and programs.\n";

/** Writes straight to a C stream so the progress line shows while rendering. */
class StdioStream : public juce::OutputStream
{
public:
    explicit StdioStream (FILE* f) : file (f) {}
    void flush() override { std::fflush (file); }
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return written; }
    bool write (const void* data, size_t numBytes) override
    {
        written += (juce::int64) numBytes;
        return std::fwrite (data, 1, numBytes, file) == numBytes;
    }

private:
    FILE* file;
    juce::int64 written = 0;
};

juce::File argFile (const juce::String& s)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (s);
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    HostOptions options;
    juce::String error;

    for (int i = 0; i < args.size() && error.isEmpty(); ++i)
    {
        const auto& a = args[i];
        auto value = [&]() -> juce::String
        {
            if (i + 1 >= args.size())
            {
                error = a + " needs a value";
                return {};
            }
            return args[++i];
        };

        if (a == "--help" || a == "-h")
        {
            std::cout << usage;
            return 0;
        }
        if (a == "--out")              options.wavOut = argFile (value());
        else if (a == "--seconds")     options.seconds = value().getDoubleValue();
        else if (a == "--rate")        options.sampleRate = value().getDoubleValue();
        else if (a == "--block")       options.blockSize = value().getIntValue();
        else if (a == "--midi")        options.midiFile = argFile (value());
        else if (a == "--program")     options.program = value().getIntValue();
        else if (a == "--state")       options.stateIn = argFile (value());
        else if (a == "--save-state")  options.stateOut = argFile (value());
        else if (a == "--quiet")       options.quiet = true;
        else if (a.startsWith ("-"))   error = "unknown option " + a;
        else if (options.plugin == juce::File()) options.plugin = argFile (a);
        else                           error = "more than one plug-in given: " + a;
    }

    if (error.isEmpty() && options.plugin == juce::File())
        error = "no plug-in given";

    if (error.isNotEmpty())
    {
        std::cerr << "brimvat-host: " << error << "\n" << usage;
        return 2;
    }

    StdioStream out (stdout), progress (stderr);
    HeadlessHost host;
    error = host.run (options, out, progress);
    out.flush();

    if (error.isNotEmpty())
    {
        std::cerr << "brimvat-host: " << error << "\n";
        return 1;
    }
    return 0;
}
