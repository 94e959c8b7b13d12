#include "ControlTestHelpers.h"
#include "ParameterGestureLog.h"

#include "ui/controls/ParameterBinding.h"

#include <memory>
#include <thread>
#include <vector>

// The controls' bindings: they never listen to their parameters (a host changes them on its
// audio thread), they show a change when polled, each editor polls only its own processor's,
// and a write through one binding is shown at once by the other controls of that parameter.

using editortest::ParameterGestureLog;

TEST (ParameterBinding, ShowsAHostsChangeOnlyWhenItsOwnTreeIsPolled)
{
    BrimvatAudioProcessor first, second;
    juce::Slider firstKnob, secondKnob;
    const auto firstBinding = bindControl<SliderBinding> (first.apvts, ParamId::echoTime, firstKnob);
    const auto secondBinding = bindControl<SliderBinding> (second.apvts, ParamId::echoTime, secondKnob);
    ASSERT_NE (firstBinding, nullptr);
    ASSERT_NE (secondBinding, nullptr);
    const auto shown = secondKnob.getValue();

    auto* parameter = second.apvts.getParameter (ParamId::echoTime);
    std::thread host ([&] { parameter->setValueNotifyingHost (0.8f); });
    host.join();
    editortest::deliverPostedMessages();
    EXPECT_EQ (secondKnob.getValue(), shown) << "nothing reaches the control from the host's thread";

    ParameterBinding::followAll (first.apvts);
    EXPECT_EQ (secondKnob.getValue(), shown) << "another processor's poll leaves it alone";

    ParameterBinding::followAll (second.apvts);
    EXPECT_NEAR (secondKnob.getValue(), parameter->convertFrom0to1 (0.8f), 1.0e-4);
    EXPECT_NE (firstKnob.getValue(), secondKnob.getValue());

    EXPECT_EQ (bindControl<SliderBinding> (first.apvts, "noSuchParameter", firstKnob), nullptr);
}

TEST (ParameterBinding, AWriteIsOneGestureAndShowsAtOnceInTheOtherControls)
{
    BrimvatAudioProcessor processor;
    juce::ComboBox chooser, mirror;
    for (auto* box : { &chooser, &mirror })
        box->addItemList ({ "Comb", "Modal", "String", "Pipe" }, 1);
    const auto binding = bindControl<ChooserBinding> (processor.apvts, ParamId::resonatorType, chooser);
    const auto mirrorBinding = bindControl<ChooserBinding> (processor.apvts, ParamId::resonatorType, mirror);

    ParameterGestureLog log (processor, { ParamId::resonatorType });
    chooser.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (log.text(), "begin resonatorType, resonatorType = 2, end resonatorType");
    EXPECT_EQ (mirror.getSelectedId(), 3);

    // Choosing what is shown already writes nothing.
    log.clear();
    mirror.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (log.text(), "");
}

TEST (ParameterBinding, AClickIsAGestureEvenWhenTheValueStays)
{
    BrimvatAudioProcessor processor;
    juce::ComboBox chooser;
    chooser.addItemList ({ "Comb", "Modal", "String", "Pipe" }, 1);
    const auto chooserBinding = bindControl<ChooserBinding> (processor.apvts, ParamId::resonatorType, chooser);
    const auto binding = ParameterBinding::create (processor.apvts, ParamId::resonatorType, nullptr);
    ASSERT_NE (binding, nullptr);
    EXPECT_EQ (binding->getPlainValue(), 0.0f);

    ParameterGestureLog log (processor, { ParamId::resonatorType });
    binding->setValueAsClick (2.0f);
    EXPECT_EQ (log.text(), "begin resonatorType, resonatorType = 2, end resonatorType");
    EXPECT_FLOAT_EQ (binding->getPlainValue(), 2.0f);
    EXPECT_EQ (chooser.getSelectedId(), 3) << "the other controls show the click at once";

    log.clear();
    binding->setValueAsCompleteGesture (2.0f);
    EXPECT_EQ (log.text(), "") << "a complete gesture leaves out a write that changes nothing";
    binding->setValueAsClick (2.0f);
    EXPECT_EQ (log.text(), "begin resonatorType, resonatorType = 2, end resonatorType");
}

TEST (ParameterBinding, AShowThatDeletesAnotherBindingLeavesThePollSound)
{
    BrimvatAudioProcessor processor;
    std::unique_ptr<ParameterBinding> later;
    int laterShown = 0;
    const auto first = ParameterBinding::create (processor.apvts, ParamId::echoTime, [&] (float) { later.reset(); });
    later = ParameterBinding::create (processor.apvts, ParamId::echoTime, [&] (float) { ++laterShown; });
    ASSERT_EQ (laterShown, 1); // shown when made

    processor.apvts.getParameter (ParamId::echoTime)->setValueNotifyingHost (0.8f);
    ParameterBinding::followAll (processor.apvts);
    EXPECT_EQ (later, nullptr);
    EXPECT_EQ (laterShown, 1);
}
