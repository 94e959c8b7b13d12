/*
 * Tests ParameterBindings and the bindings made from them, either with bindControl for a slider or
 * combo box or with ParameterBinding::create and a show callback. Each set wraps one processor's
 * apvts, and followAll polls only the bindings in that set. ParameterGestureLog records writes as
 * text, as begin, value and end entries. The tests cover a host change made on another thread, a
 * write through one control showing in a sibling control, the difference between a click and a
 * complete gesture, and a show callback that deletes another binding during a poll.
 */
#include "ControlTestHelpers.h"
#include "ParameterGestureLog.h"

#include "ui/controls/ParameterBinding.h"

#include <memory>
#include <thread>
#include <vector>

// The controls' bindings: they never listen to their parameters (a host changes them on its
// audio thread), they show a change when polled, each editor polls only its own set, and a
// write through one binding is shown at once by the other controls of that parameter.

using editortest::ParameterGestureLog;

TEST (ParameterBinding, ShowsAHostsChangeOnlyWhenItsOwnSetIsPolled)
{
    // Each editor's controls are a set of their own: one on the first processor, and two on the
    // second, as if two editors showed it. An editor's poll follows its own set alone.
    BrimvatAudioProcessor first, second;
    // There are three sets: one on the first processor and two separate ones on the second, each
    // holding one echoTime knob.
    ParameterBindings firstEditor { first.apvts }, secondEditor { second.apvts }, besideSecond { second.apvts };
    juce::Slider firstKnob, secondKnob, besideKnob;
    const auto firstBinding = bindControl<SliderBinding> (firstEditor, ParamId::echoTime, firstKnob);
    const auto secondBinding = bindControl<SliderBinding> (secondEditor, ParamId::echoTime, secondKnob);
    const auto besideBinding = bindControl<SliderBinding> (besideSecond, ParamId::echoTime, besideKnob);
    ASSERT_NE (firstBinding, nullptr);
    ASSERT_NE (secondBinding, nullptr);
    ASSERT_NE (besideBinding, nullptr);
    // size counts the bindings in one set, so each set holds only its own knob.
    EXPECT_EQ (firstEditor.size(), 1u);
    EXPECT_EQ (secondEditor.size(), 1u);
    const auto shown = secondKnob.getValue();

    auto* parameter = second.apvts.getParameter (ParamId::echoTime);
    // The host's write is made on a separate thread and joined, and posted messages are then
    // delivered. An unchanged knob shows that neither a listener nor a posted update carried the
    // value across.
    std::thread host ([&] { parameter->setValueNotifyingHost (0.8f); });
    host.join();
    editortest::deliverPostedMessages();
    EXPECT_EQ (secondKnob.getValue(), shown) << "nothing reaches the control from the host's thread";

    firstEditor.followAll();
    EXPECT_EQ (secondKnob.getValue(), shown) << "another processor's editor leaves it alone";
    EXPECT_EQ (besideKnob.getValue(), shown);

    besideSecond.followAll();
    // The knob shows the plain value, so the normalised 0.8 is converted to compare.
    EXPECT_NEAR (besideKnob.getValue(), parameter->convertFrom0to1 (0.8f), 1.0e-4);
    EXPECT_EQ (secondKnob.getValue(), shown) << "another editor of the same processor leaves it alone";

    secondEditor.followAll();
    EXPECT_NEAR (secondKnob.getValue(), parameter->convertFrom0to1 (0.8f), 1.0e-4);
    EXPECT_NE (firstKnob.getValue(), secondKnob.getValue());

    // An unknown ID gives no binding at all.
    EXPECT_EQ (bindControl<SliderBinding> (firstEditor, "noSuchParameter", firstKnob), nullptr);
}

TEST (ParameterBinding, AWriteIsOneGestureAndShowsAtOnceInTheOtherControls)
{
    BrimvatAudioProcessor processor;
    ParameterBindings bindings { processor.apvts };
    juce::ComboBox chooser, mirror;
    for (auto* box : { &chooser, &mirror })
        box->addItemList ({ "Comb", "Modal", "String", "Pipe" }, 1);
    const auto binding = bindControl<ChooserBinding> (bindings, ParamId::resonatorType, chooser);
    const auto mirrorBinding = bindControl<ChooserBinding> (bindings, ParamId::resonatorType, mirror);

    ParameterGestureLog log (processor, { ParamId::resonatorType });
    // Item IDs start at 1, so ID 3 is the third choice and writes plain value 2. The write is one
    // begin, value and end triple.
    chooser.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (log.text(), "begin resonatorType, resonatorType = 2, end resonatorType");
    EXPECT_EQ (mirror.getSelectedId(), 3);

    // Choosing what is shown already writes nothing.
    log.clear();
    // The mirror already shows ID 3, so selecting it again must not write.
    mirror.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (log.text(), "");
}

TEST (ParameterBinding, AClickIsAGestureEvenWhenTheValueStays)
{
    BrimvatAudioProcessor processor;
    ParameterBindings bindings { processor.apvts };
    juce::ComboBox chooser;
    chooser.addItemList ({ "Comb", "Modal", "String", "Pipe" }, 1);
    const auto chooserBinding = bindControl<ChooserBinding> (bindings, ParamId::resonatorType, chooser);
    // A binding with no show callback, used here to write directly.
    const auto binding = ParameterBinding::create (bindings, ParamId::resonatorType, nullptr);
    ASSERT_NE (binding, nullptr);
    // A fresh processor holds the first choice, plain value 0.
    EXPECT_EQ (binding->getPlainValue(), 0.0f);

    ParameterGestureLog log (processor, { ParamId::resonatorType });
    binding->setValueAsClick (2.0f);
    EXPECT_EQ (log.text(), "begin resonatorType, resonatorType = 2, end resonatorType");
    EXPECT_FLOAT_EQ (binding->getPlainValue(), 2.0f);
    EXPECT_EQ (chooser.getSelectedId(), 3) << "the other controls show the click at once";

    log.clear();
    // A complete gesture is skipped when the value is unchanged, but a click at the same value
    // below still logs a full gesture.
    binding->setValueAsCompleteGesture (2.0f);
    EXPECT_EQ (log.text(), "") << "a complete gesture leaves out a write that changes nothing";
    binding->setValueAsClick (2.0f);
    EXPECT_EQ (log.text(), "begin resonatorType, resonatorType = 2, end resonatorType");
}

TEST (ParameterBinding, AShowThatDeletesAnotherBindingLeavesThePollSound)
{
    BrimvatAudioProcessor processor;
    ParameterBindings bindings { processor.apvts };
    std::unique_ptr<ParameterBinding> later;
    int laterShown = 0;
    // The first binding's show callback deletes the later binding, so a poll shows the first
    // binding before it reaches the later one.
    const auto first = ParameterBinding::create (bindings, ParamId::echoTime, [&] (float) { later.reset(); });
    later = ParameterBinding::create (bindings, ParamId::echoTime, [&] (float) { ++laterShown; });
    // create runs the show callback once straight away.
    ASSERT_EQ (laterShown, 1); // shown when made

    processor.apvts.getParameter (ParamId::echoTime)->setValueNotifyingHost (0.8f);
    bindings.followAll();
    EXPECT_EQ (later, nullptr);
    // After the first binding's show deletes the later one, the poll must not call or touch the
    // deleted binding. Its count stays at the single call made at creation.
    EXPECT_EQ (laterShown, 1);
}
