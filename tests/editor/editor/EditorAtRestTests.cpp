// The open editor at rest: the processor played and then stopped, so that the capture buffer,
// the held notes and every value stand still. With motion off no page repaints anything, tick
// after tick, and the first change after the rest is shown again. The timers run by hand on a
// clock of their own (EditorTimers.h).
#include "EditorTimers.h"
#include "EditorWindowTestHelpers.h"
#include "RepaintRecorder.h"

#include <functional>

using namespace editortest;

using EditorAtRest = EditorWindowTest;

TEST_F (EditorAtRest, NoPageRepaintsWhileNothingChanges)
{
    editorscene::play (processor, 12, 2.0);
    editorscene::holdArpChord (processor, 1.0); // the ARP page's read-out and playheads show it

    const struct
    {
        const char* page;
        std::function<void (BrimvatAudioProcessorEditor&)> show;
    } cases[] = {
        { "main view", [] (BrimvatAudioProcessorEditor&) {} },
        { "SIMPLE", [] (BrimvatAudioProcessorEditor& e) { e.getSimpleToggle().triggerClick(); } },
        { "ARP", [] (BrimvatAudioProcessorEditor& e) { e.getArpOverlay().open(); } },
        { "help, first page", [] (BrimvatAudioProcessorEditor& e) { e.getInfoOverlay().open(); } },
        { "help, fourth page",
          [] (BrimvatAudioProcessorEditor& e)
          {
              e.getInfoOverlay().open();
              e.getInfoOverlay().showPage (3);
          } },
        { "help, last page",
          [] (BrimvatAudioProcessorEditor& e)
          {
              e.getInfoOverlay().open();
              e.getInfoOverlay().showPage (InfoOverlay::numPages - 1);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.page);
        auto& editor = open();
        editor.setSize (1200, 800);
        BrimColours::motion = false;
        RepaintRecorder recorder (editor);
        TimerSteps timers (editor);
        c.show (editor);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        for (int step = 0; step < 200; ++step) // start marks fade and go, levels fall
            timers.step();
        recorder.clear();
        for (int step = 0; step < 30; ++step)
            timers.step();
        EXPECT_EQ (recorder.calls(), 0) << "repainted " << recorder.regions().getBounds().toString();
    }
    BrimColours::motion = true;
}

TEST_F (EditorAtRest, TheFirstChangeAfterTheRestIsShown)
{
    editorscene::play (processor, 12, 2.0);
    auto& editor = open();
    editor.setSize (1200, 800);
    BrimColours::motion = false;
    RepaintRecorder recorder (editor);
    TimerSteps timers (editor);
    for (int step = 0; step < 200; ++step)
        timers.step();

    auto* bufferView = childrenOfType<BufferVisualiserComponent> (editor).front();
    const auto viewArea = bufferView->getBounds();
    recorder.clear();
    editorscene::renderFor (processor, 0.05); // the recording moves on
    timers.step();
    timers.step();
    EXPECT_TRUE (recorder.regions().intersectsRectangle (viewArea)) << "the capture view missed the recording";

    setParam (processor, ParamId::readReach, 3.0f);
    recorder.clear();
    timers.step();
    EXPECT_TRUE (recorder.regions().containsRectangle (viewArea)) << "a new reach moves the whole view";
    BrimColours::motion = true;
}
