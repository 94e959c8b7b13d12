#include "EditorWindowTestHelpers.h"
#include "SignalPathTestSupport.h"
#include "TextReadability.h"

#include <algorithm>

// Every text of the editor readable: the whole editor painted through a context that notes each
// line of text, in each theme at the smallest, the design and the largest width, in the views a
// user meets (every block on; a Flow program with Echo soloed; every chooser showing its longest
// choice; the SIMPLE page; the arpeggiator page; each help page), and each text checked for
// being cut, squeezed, overlapped, run into a neighbour, drawn over, or too faint
// (TextReadability.h).
//
// The still parts of the signal path come from an image at whole pixel scales: its captions are
// seen at 720 and 1920 wide, where it draws them directly.

using namespace editortest;

struct BrimvatEditorTestAccess
{
    /** One tick of every live display's timer and of the editor's poll, as the message loop
        would run them, so the picture shows the processor's state after the last render. */
    static void tick (BrimvatAudioProcessorEditor& editor)
    {
        pollOnce (editor);
        for (auto* timer : { (juce::Timer*) &editor.bufferView, (juce::Timer*) &editor.signalPath,
                             (juce::Timer*) &editor.voiceMeter, (juce::Timer*) &editor.input.xyScope,
                             (juce::Timer*) &editor.resonator.display, (juce::Timer*) &editor.pitchKeyboard })
            timer->timerCallback();

        // A stutter starts a header glitch on the STUTTER panel; the picture shows the panel
        // between glitches.
        for (auto* panel : editor.allPanels())
            panel->startGlitch (0);
    }

    /** The signal path's tiles dimmed as not heard, in the design surface's coordinates. */
    static std::vector<juce::Rectangle<float>> notHeardTiles (BrimvatAudioProcessorEditor& editor)
    {
        auto tiles = SignalPathComponentTestAccess::notHeardTiles (editor.signalPath);
        for (auto& tile : tiles)
            tile += editor.signalPath.getPosition().toFloat();
        return tiles;
    }
};

namespace
{
/** Every visible component under a point of root's coordinates, root included, bottom first. */
void componentsAt (juce::Component& root, juce::Point<float> point, std::vector<juce::Component*>& found)
{
    if (! root.isVisible() || ! root.getLocalBounds().toFloat().contains (point))
        return;

    found.push_back (&root);
    for (auto* child : root.getChildren())
        componentsAt (*child, child->getLocalPoint (&root, point), found);
}

struct Picture
{
    juce::Image image;
    std::vector<DrawnText> texts;
};

/** The editor as a user sees it; with an overlay open, the texts noted are the overlay's (the
    editor beneath it is painted first, without noting). */
Picture paintNoting (BrimvatAudioProcessorEditor& editor, juce::Component* overlay)
{
    Picture picture;
    picture.image = juce::Image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);

    if (overlay == nullptr)
    {
        TextRecordingContext context (picture.image);
        {
            juce::Graphics g (context);
            editor.paintEntireComponent (g, true);
        }
        picture.texts = context.getTexts();
        return picture;
    }

    overlay->setVisible (false);
    {
        juce::Graphics g (picture.image);
        editor.paintEntireComponent (g, true);
    }
    overlay->setVisible (true);

    TextRecordingContext context (picture.image);
    {
        juce::Graphics g (context);
        g.addTransform (editor.getContent().getTransform());
        overlay->paintEntireComponent (g, true);
    }
    picture.texts = context.getTexts();
    return picture;
}

/** The rules for a picture of editor: a text belongs to the components under its middle. */
ReadabilityRules rulesFor (BrimvatAudioProcessorEditor& editor, juce::Component& root)
{
    ReadabilityRules rules;
    rules.designScale = editor.getContent().getTransform().mat00;

    const auto under = [&editor, &root] (const DrawnText& text)
    {
        const auto scale = editor.getContent().getTransform().mat00;
        std::vector<juce::Component*> found;
        componentsAt (root, text.ink.getCentre() / scale, found);
        return found;
    };

    rules.ellipsisAllowed = [under] (const DrawnText& text)
    {
        const auto shown =
            text.text.upToFirstOccurrenceOf (juce::String::charToString ((juce::juce_wchar) 0x2026), false, false)
                .trim();
        for (auto* component : under (text))
            if (auto* client = dynamic_cast<juce::TooltipClient*> (component))
                if (client->getTooltip().containsIgnoreCase (shown))
                    return true;
        return false;
    };

    rules.inactive = [&editor, under] (const DrawnText& text)
    {
        // Dimmed on purpose: the signal path's tiles past the soloed point, ...
        const auto centre = text.ink.getCentre() / editor.getContent().getTransform().mat00;
        for (const auto& tile : BrimvatEditorTestAccess::notHeardTiles (editor))
            if (tile.contains (centre))
                return true;

        // ... the controls of a switched-off block or one past it (under a dim cover) and
        // disabled controls.
        for (auto* component : under (text))
        {
            if (! component->isEnabled())
                return true;
            if (auto* cover = dynamic_cast<DimCover*> (component); cover != nullptr && cover->fillAlpha > 0.0f)
                return true;
        }
        return false;
    };
    return rules;
}

/** Selects each chooser's item whose text is the widest in the chooser's own font. */
void chooseLongestItems (BrimvatAudioProcessorEditor& editor)
{
    std::vector<juce::ComboBox*> choosers;
    std::function<void (juce::Component&)> collect = [&] (juce::Component& c)
    {
        if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
            choosers.push_back (box);
        for (auto* child : c.getChildren())
            collect (*child);
    };
    collect (editor.getContent());

    for (auto* box : choosers)
    {
        const auto font = box->getLookAndFeel().getComboBoxFont (*box);
        int longestId = 0;
        float longest = -1.0f;
        for (int i = 0; i < box->getNumItems(); ++i)
        {
            const auto width = juce::GlyphArrangement::getStringWidth (font, box->getItemText (i));
            if (width > longest)
            {
                longest = width;
                longestId = box->getItemId (i);
            }
        }
        if (longestId != 0)
            box->setSelectedId (longestId, juce::sendNotificationSync);
    }
}

const char* const blockSwitches[] = { ParamId::ringOn,   ParamId::echoOn,      ParamId::reverbOn,
                                      ParamId::filterOn, ParamId::resonatorOn, ParamId::limiterOn,
                                      ParamId::bounceOn, ParamId::asrOn,       ParamId::stutterOn };

struct Fixture : EditorWindowTest
{
    /** The state a view shows: the program playing, the parameters it sets. */
    void play (int program)
    {
        processor.seedRandomGenerators (20240611u);
        editorscene::play (processor, program, 3.0);
        setParam (processor, ParamId::arpOn, 0.0f);
        processor.simpleView.store (false);
    }

    /** Renders a little with notes struck, and lets the editor and its displays catch up. */
    void settle (BrimvatAudioProcessorEditor& editor)
    {
        for (int i = 0; i < 4; ++i)
        {
            editorscene::strike (processor, 50 + 7 * i, 90);
            editorscene::renderFor (processor, 0.066);
            BrimvatEditorTestAccess::tick (editor);
        }
    }
};

using EditorReadability = Fixture;

struct View
{
    const char* name;
    std::function<void (Fixture&, BrimvatAudioProcessorEditor&)> setUp;
    int helpPage = -1; // the help overlay on this page
    bool arpPage = false;
};
} // namespace

TEST_F (EditorReadability, EveryTextReadableInEveryThemeViewAndSize)
{
    const View views[] = {
        { "every block on",
          [] (Fixture& f, BrimvatAudioProcessorEditor&)
          {
              f.play (12);
              for (auto* id : blockSwitches)
                  setParam (f.processor, id, 1.0f);
          } },
        { "Flow program, Echo soloed",
          [] (Fixture& f, BrimvatAudioProcessorEditor&)
          {
              f.play (9);
              setParam (f.processor, ParamId::monitorPoint, 3.0f);
              setParam (f.processor, ParamId::monitorSolo, 1.0f);
          } },
        { "longest choices",
          [] (Fixture& f, BrimvatAudioProcessorEditor& editor)
          {
              f.play (12);
              for (auto* id : blockSwitches)
                  setParam (f.processor, id, 1.0f);
              chooseLongestItems (editor);
          } },
        { "SIMPLE page",
          [] (Fixture& f, BrimvatAudioProcessorEditor& editor)
          {
              f.play (12);
              editor.getSimpleToggle().setToggleState (true, juce::sendNotificationSync);
          } },
        { "arpeggiator page",
          [] (Fixture& f, BrimvatAudioProcessorEditor& editor)
          {
              f.play (12);
              editorscene::holdArpChord (f.processor, 0.5);
              editor.getArpOverlay().open();
          },
          -1, true },
    };

    std::vector<View> allViews (std::begin (views), std::end (views));
    for (int page = 0; page < InfoOverlay::numPages; ++page)
        allViews.push_back ({ "help page", [] (Fixture& f, BrimvatAudioProcessorEditor&) { f.play (12); }, page });

    juce::StringArray report;
    for (int theme : Theme::all)
    {
        for (const auto& view : allViews)
        {
            editorscene::storeTheme (theme);
            auto& editor = open();
            view.setUp (*this, editor);

            juce::Component* overlay = nullptr;
            if (view.arpPage)
                overlay = &editor.getArpOverlay();
            if (view.helpPage >= 0)
            {
                editor.getInfoOverlay().showPage (view.helpPage);
                editor.getInfoOverlay().open();
                overlay = &editor.getInfoOverlay();
            }

            for (int width : { 720, 1200, 1920 })
            {
                editor.setSize (width, width * 2 / 3);
                settle (editor);
                if (overlay == &editor.getArpOverlay())
                    fireTimer ((juce::Timer&) editor.getArpOverlay());

                const auto picture = paintNoting (editor, overlay);
                const auto rules = rulesFor (editor, overlay != nullptr ? *overlay : editor.getContent());
                const auto faults = findReadabilityFaults (picture.texts, picture.image, rules);

                // The check sees the texts at all: every view shows dozens.
                const auto seen =
                    std::count_if (picture.texts.begin(), picture.texts.end(),
                                   [] (const DrawnText& t) { return t.glyphsInClip > 0 && ! t.coveredByOpaqueFill; });
                EXPECT_GT (seen, 25) << view.name << " " << width;

                const auto where = juce::String (editorscene::themeName (theme)) + ", " + view.name
                                   + (view.helpPage >= 0 ? " " + juce::String (view.helpPage + 1) : juce::String())
                                   + ", " + juce::String (width) + " wide";
                writePictureIfAsked (picture.image, "readability-" + where.replace (", ", "-").replace (" ", "_"));
                for (const auto& fault : faults)
                    report.add (where + ": " + fault.description);
            }

            if (overlay != nullptr)
                overlay->setVisible (false);
        }
    }

    EXPECT_TRUE (report.isEmpty()) << report.size() << " faults:\n" << report.joinIntoString ("\n");
}
