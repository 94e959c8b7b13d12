/*
 * Turns the command line of brimvat-host into a HostOptions, checks every number against its
 * range, and then hands the options to HeadlessHost::run, with stdout for results and stderr for
 * progress. Arguments are read left to right in one pass. The first error ends the pass and is
 * printed with the usage text, and the exit status is 2. A reason returned by the run gives status
 * 1, and success gives 0. Exactly one non-option argument, the plug-in bundle, must be given.
 */
#include "HeadlessHost.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <optional>

namespace
{
// Printed on stdout for --help and on stderr after any parse error.
const char* usage = "usage: brimvat-host PLUGIN.vst3 [options]\n"
                    "  --out FILE.wav     render into this WAV file (32-bit float, stereo)\n"
                    "  --seconds S        length of the render (default 4)\n"
                    "  --rate HZ          sample rate (default 48000)\n"
                    "  --block N          block size (default 512)\n"
                    "  --midi FILE.mid    play this standard MIDI file instead of the built-in phrase\n"
                    "  --program N        select program N before rendering (after --state)\n"
                    "  --state FILE       restore a state saved by --save-state before rendering\n"
                    "  --program-first    select --program just before --state is restored, both from a\n"
                    "                     second host thread, as Ardour 7 reopens a session\n"
                    "  --save-state FILE  write the plug-in's state after rendering\n"
                    "  --ardour-preset    only load --state, as Ardour 7.3's preset box loads a preset\n"
                    "                     (Linux): through the plug-in's VST3 interfaces, by a host named\n"
                    "                     \"Ardour\" that holds its process lock meanwhile; a restart the\n"
                    "                     plug-in asks for under that lock (Ardour 7.3 freezes there) fails\n"
                    "                     the run; prints every value the host reads back\n"
                    "  --host-name NAME   the name the host gives with --ardour-preset (default Ardour)\n"
                    "  --set NAME=VALUE   set the parameter the host shows as NAME to VALUE (normalised 0..1)\n"
                    "                     after the program, as automation would; may be repeated\n"
                    "  --seed N           seed the plug-in's random generators (0..4294967295), so runs\n"
                    "                     with the same seed render the same audio\n"
                    "  --quiet            no progress line\n"
                    "Without --out it only loads the plug-in and prints its name, parameters and programs.\n";

/** Writes straight to a C stream so the progress line shows while rendering. */
class StdioStream : public juce::OutputStream
{
public:
    // The stream does not own the FILE; closing it is left to the C runtime at exit.
    explicit StdioStream (FILE* f)
        : file (f)
    {
    }
    void flush() override { std::fflush (file); }
    // A terminal or a pipe cannot seek, so any repositioning is refused.
    bool setPosition (juce::int64) override { return false; }
    // The position is the running total of bytes handed to write, since the stream cannot be
    // asked.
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

// A relative path is resolved against the working directory; an absolute one is kept as given.
juce::File argFile (const juce::String& s) { return juce::File::getCurrentWorkingDirectory().getChildFile (s); }

/** A whole decimal number, optionally negative, and nothing else (no blanks, no sign '+'). */
std::optional<juce::int64> parseWhole (const juce::String& text)
{
    // Only one leading '-' is removed, so "--5" leaves "-5" and fails the digit test.
    const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;
    // Fifteen digits stay far below int64's nineteen, so the conversion below cannot overflow. For
    // example "4294967295" has ten digits and passes, while "+5", "1 2" and "" are refused.
    if (digits.isEmpty() || digits.length() > 15 || ! digits.containsOnly ("0123456789"))
        return std::nullopt;
    return text.getLargeIntValue();
}

/** A finite decimal number ("48000", "1.5", "-2", "1e3") and nothing else. */
std::optional<double> parseDecimal (const juce::String& text)
{
    // The character filter already refuses "inf", "nan" and hex forms, because their letters are
    // not allowed.
    if (text.isEmpty() || ! text.containsOnly ("0123456789.+-eE") || text.startsWithChar ('+'))
        return std::nullopt;
    const auto* begin = text.toRawUTF8();
    char* end = nullptr;
    const auto value = std::strtod (begin, &end);
    // strtod must consume the whole text. "1.2.3" stops at the second dot and is refused, and
    // "1e999" becomes infinity and fails isfinite.
    if (end != begin + std::strlen (begin) || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

// For example, mustBe ("--block", "a whole number from 1 to 65536", "0") gives: --block must be a
// whole number from 1 to 65536, not "0".
juce::String mustBe (const juce::String& option, const juce::String& range, const juce::String& value)
{
    return option + " must be " + range + ", not \"" + value + "\"";
}
} // namespace

int main (int argc, char* argv[])
{
    // Sets up JUCE's message thread for the process. HeadlessHost must be called on that thread.
    juce::ScopedJuceInitialiser_GUI juceInit;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    HostOptions options;
    juce::String error;

    // Stops at the first error. value() may move i past the option's argument, so an option's
    // value is never read as an option.
    for (int i = 0; i < args.size() && error.isEmpty(); ++i)
    {
        const auto& a = args[i];
        // On a missing value, error is set and "" is returned. Every caller checks error before
        // storing anything, so the option keeps its default.
        auto value = [&]() -> juce::String
        {
            // "--seconds --out x.wav" forgot the seconds; it does not name a file "--out".
            if (i + 1 >= args.size() || args[i + 1].startsWith ("--"))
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
        // A number outside its range, or text that is not one, stops the run naming the option.
        const auto decimalIn = [&] (double& target, double lo, double hi)
        {
            const auto text = value();
            const auto number = parseDecimal (text);
            if (error.isEmpty() && (! number || *number < lo || *number > hi))
                error = mustBe (a, "a number from " + juce::String (lo) + " to " + juce::String (hi), text);
            else if (number)
                target = *number;
        };
        // Returns nothing on any error, so the caller leaves its option unset.
        const auto wholeIn = [&] (juce::int64 lo, juce::int64 hi,
                                  const juce::String& range) -> std::optional<juce::int64>
        {
            const auto text = value();
            const auto number = parseWhole (text);
            if (error.isEmpty() && (! number || *number < lo || *number > hi))
                error = mustBe (a, range, text);
            return error.isEmpty() ? number : std::nullopt;
        };

        // Within this chain, any other argument starting with '-' is an unknown option. The first
        // bare argument is the plug-in, and a second bare one is an error.
        if (a == "--out")
            options.wavOut = argFile (value());
        else if (a == "--seconds")
            decimalIn (options.seconds, 0.0, HostOptions::maxSeconds);
        else if (a == "--rate")
            decimalIn (options.sampleRate, HostOptions::minSampleRate, HostOptions::maxSampleRate);
        else if (a == "--block")
        {
            // The range check ensures the cast to int cannot overflow.
            if (const auto n = wholeIn (1, HostOptions::maxBlockSize,
                                        "a whole number from 1 to " + juce::String (HostOptions::maxBlockSize)))
                options.blockSize = (int) *n;
        }
        else if (a == "--midi")
            options.midiFile = argFile (value());
        else if (a == "--program")
        {
            // The range is the plug-in's own; the run checks it once the plug-in is loaded.
            if (const auto n = wholeIn (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                        "a program number from 0 to the plug-in's last"))
                options.program = (int) *n;
        }
        else if (a == "--state")
            options.stateIn = argFile (value());
        else if (a == "--save-state")
            options.stateOut = argFile (value());
        else if (a == "--seed")
        {
            // uint32's maximum fits in int64, so every accepted seed converts exactly.
            if (const auto n =
                    wholeIn (0, std::numeric_limits<juce::uint32>::max(), "a whole number from 0 to 4294967295"))
                options.seed = (juce::uint32) *n;
        }
        else if (a == "--set")
        {
            const auto text = value();
            // The text is split at the last '='. For example "Mix=Wet=0.5" gives the name
            // "Mix=Wet" and the value 0.5.
            const auto name = text.upToLastOccurrenceOf ("=", false, false);
            const auto number = parseDecimal (text.fromLastOccurrenceOf ("=", false, false));
            // JUCE returns the whole text from both splits when there is no '=', so the '=' must
            // be checked explicitly. Changes accumulate in command-line order.
            if (error.isEmpty()
                && (! text.containsChar ('=') || name.isEmpty() || ! number || *number < 0.0 || *number > 1.0))
                error = mustBe (a, "NAME=VALUE with a parameter's name and a VALUE from 0 to 1", text);
            else if (error.isEmpty())
                options.parameterChanges.push_back ({ name, (float) *number });
        }
        else if (a == "--program-first")
            options.programFirst = true;
        else if (a == "--ardour-preset")
            options.ardourPresetLoad = true;
        else if (a == "--host-name")
            options.hostName = value();
        else if (a == "--quiet")
            options.quiet = true;
        else if (a.startsWith ("-"))
            error = "unknown option " + a;
        else if (options.plugin == juce::File())
            options.plugin = argFile (a);
        else
            error = "more than one plug-in given: " + a;
    }

    // Checked after the pass, so an option-only command line such as "--quiet" still fails here.
    if (error.isEmpty() && options.plugin == juce::File())
        error = "no plug-in given";

    if (error.isNotEmpty())
    {
        std::cerr << "brimvat-host: " << error << "\n" << usage;
        return 2;
    }

    // Results go to stdout and progress to stderr, so output piped from stdout carries no progress
    // line.
    StdioStream out (stdout), progress (stderr);
    HeadlessHost host;
    error = host.run (options, out, progress);
    // Pushes buffered results out before any error line is written to stderr.
    out.flush();

    if (error.isNotEmpty())
    {
        std::cerr << "brimvat-host: " << error << "\n";
        return 1;
    }
    return 0;
}
