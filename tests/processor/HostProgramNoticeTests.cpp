// The notice that lets a VST3 host's program display follow the programs the preset bar
// selects: what reaches the host's unit handler, when, and in what order.
#include <gtest/gtest.h>

#include "tests/TestHelpers.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wunused-parameter", "-Wunused-variable", "-Wnon-virtual-dtor",
                                     "-Wdeprecated-declarations", "-Wextra-semi", "-Wzero-as-null-pointer-constant")
#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <thread>
#include <vector>

namespace
{
using namespace Steinberg;

/** A host's component handler that offers the unit handler and notes each program-list notice,
    with what a listener registered after the processor's construction (as JUCE's VST3 wrapper
    is) had heard by then. */
struct RecordingHost final : public Vst::IUnitHandler
{
    struct Notice
    {
        Vst::ProgramListID list;
        int32 program;
        int laterListenerCalls;
    };

    tresult PLUGIN_API queryInterface (const TUID wanted, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (wanted, Vst::IUnitHandler_iid)
            || FUnknownPrivate::iidEqual (wanted, FUnknown_iid))
        {
            addRef();
            *obj = this;
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override { return (uint32) ++references; }
    uint32 PLUGIN_API release() override { return (uint32) --references; }
    tresult PLUGIN_API notifyUnitSelection (Vst::UnitID) override { return kResultOk; }

    tresult PLUGIN_API notifyProgramListChange (Vst::ProgramListID list, int32 program) override
    {
        notices.push_back ({ list, program, *laterListenerCalls });
        return kResultOk;
    }

    int references = 0;
    const int* laterListenerCalls = nullptr;
    std::vector<Notice> notices;
};

struct ProgramChangeCounter final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        calls += details.programChanged ? 1 : 0;
    }

    int calls = 0;
};

using Details = juce::AudioProcessorListener::ChangeDetails;
} // namespace

TEST (HostProgramNotice, ProgramsThePluginSelectsReachTheHostsUnitHandler)
{
    juce::ScopedJuceInitialiser_GUI juceInit; // this thread is the message thread

    struct Case
    {
        const char* what;
        std::function<void (BrimvatAudioProcessor&)> act;
        int notices; // each names the program list 'prst' and program 7
    };

    const auto selectFromTheBar = [] (BrimvatAudioProcessor& p)
    {
        p.setCurrentProgram (7);
        p.updateHostDisplay (Details().withProgramChanged (true));
    };

    const Case cases[] = {
        { "the preset bar selects a program", selectFromTheBar, 1 },
        { "the host selects a program", [] (BrimvatAudioProcessor& p) { p.setCurrentProgram (7); }, 0 },
        { "another change is announced",
          [] (BrimvatAudioProcessor& p)
          {
              p.setCurrentProgram (7);
              p.updateHostDisplay (Details().withParameterInfoChanged (true).withNonParameterStateChanged (true));
          },
          0 },
        // Off the message thread JUCE's wrapper has not set its program parameter yet.
        { "a program announced off the message thread",
          [selectFromTheBar] (BrimvatAudioProcessor& p) { std::thread (selectFromTheBar, std::ref (p)).join(); }, 0 },
        { "the handler is taken back",
          [selectFromTheBar] (BrimvatAudioProcessor& p)
          {
              p.getVST3ClientExtensions()->setIComponentHandler (nullptr);
              selectFromTheBar (p);
          },
          0 },
    };

    for (const auto& c : cases)
    {
        RecordingHost host;
        {
            BrimvatAudioProcessor p;
            ProgramChangeCounter wrapper; // registers after construction, as the wrapper does
            p.addListener (&wrapper);
            host.laterListenerCalls = &wrapper.calls;
            ASSERT_NE (p.getVST3ClientExtensions(), nullptr);
            p.getVST3ClientExtensions()->setIComponentHandler (&host);

            c.act (p);

            ASSERT_EQ ((int) host.notices.size(), c.notices) << c.what;
            for (const auto& notice : host.notices)
            {
                EXPECT_EQ (notice.list, (Vst::ProgramListID) 0x70727374) << c.what;
                EXPECT_EQ (notice.program, 7) << c.what;
                // The host reads the wrapper's program parameter, which the wrapper sets first.
                EXPECT_EQ (notice.laterListenerCalls, 1) << c.what;
            }

            p.removeListener (&wrapper);
        }
        EXPECT_EQ (host.references, 0) << c.what << ": references to the host left behind";
    }
}
