#include "HostProgramNotice.h"

// The VST3 interfaces only, as JUCE's own wrapper includes them; no VST3 library is linked.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wunused-parameter", "-Wunused-variable", "-Wnon-virtual-dtor",
                                     "-Wdeprecated-declarations", "-Wextra-semi", "-Wzero-as-null-pointer-constant")
#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

HostProgramNotice::HostProgramNotice (juce::AudioProcessor& p)
    : processor (p)
{
    processor.addListener (this);
}

HostProgramNotice::~HostProgramNotice()
{
    processor.removeListener (this);
    setIComponentHandler (nullptr);
}

void HostProgramNotice::setIComponentHandler (Steinberg::FUnknown* newHandler)
{
    if (newHandler != nullptr)
        newHandler->addRef();

    Steinberg::FUnknown* old = nullptr;
    {
        const juce::ScopedLock sl (handlerLock);
        old = std::exchange (handler, newHandler);
    }

    if (old != nullptr)
        old->release();
}

void HostProgramNotice::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    // Off the message thread the wrapper only queues its program parameter's new value for the
    // end of the next block; a host that read it now would find the old program.
    if (! details.programChanged || ! juce::MessageManager::existsAndIsCurrentThread())
        return;

    Steinberg::FUnknown* host = nullptr;
    {
        const juce::ScopedLock sl (handlerLock);
        host = handler;

        if (host != nullptr)
            host->addRef();
    }

    if (host == nullptr)
        return;

    void* units = nullptr;

    if (host->queryInterface (Steinberg::Vst::IUnitHandler_iid, &units) == Steinberg::kResultOk && units != nullptr)
    {
        auto* unitHandler = static_cast<Steinberg::Vst::IUnitHandler*> (units);
        unitHandler->notifyProgramListChange (programListId, processor.getCurrentProgram());
        unitHandler->release();
    }

    host->release();
}
