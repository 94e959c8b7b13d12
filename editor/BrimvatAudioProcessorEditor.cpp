#include "BrimvatAudioProcessorEditor.h"

#include "editor/presets/UserSettings.h"
#include "ui/look/BrimColours.h"
#include "ui/look/LedText.h"

#include <cmath>

BrimvatAudioProcessorEditor::BrimvatAudioProcessorEditor (BrimvatAudioProcessor& p,
                                                          std::unique_ptr<DialogPresenter> presenter)
    : juce::AudioProcessorEditor (p)
    , audioProcessor (p)
    , bindings (p.apvts)
    , dialogs (presenter != nullptr ? std::move (presenter) : std::make_unique<WindowDialogPresenter> (content))
    , voiceMeter (p)
    , bufferView (p)
    , signalPath (p)
    , input (p)
    , resonator (p)
    , presetBar (p, *dialogs)
    , arpOverlay (p, bindings)
    , infoOverlay (p)
    , pitchKeyboard (p, bindings)
{
    // The look and feel takes the stored theme before any child is added: every child paints
    // with it, and those that style themselves by it as they are set up find it on their
    // parent (the choosers' captions, the pitch read-out's background).
    loadStoredTheme();

    content.setOpaque (true);

    // Children are added bottom first: the order of addition is the stacking order.
    addDisplaysAndCaptureRow();
    addPanels();
    setUpPanelChoosers();
    addHeaderControls();
    bindKnobs();
    addMonitorSelection();
    createPanelSwitches();
    addOverlaysAndMacros();
    holdRestoredImportReports();

    const bool simple = audioProcessor.simpleView.load();
    simpleToggle.setToggleState (simple, juce::dontSendNotification);
    simplePage->setVisible (simple);

    createDimCovers();

    simplePage->toFront (false);
    arpOverlay.toFront (false);
    infoOverlay.toFront (false);
    tooltipWindow.toFront (false);

    content.onPaint = [this] (juce::Graphics& g) { paintBackdrop (g); };
    moveChildrenIntoContent();
    // The keyboard alone gives a control the focus; a click leaves it where it was.
    keyboardfocus::keepClicksFromTakingFocus (content);
    setInitialSize();

    updateInputModeControls();
    updateResonatorControls();
    updatePitchLockControls();
    updateOrderNumbers();

    startTimer (66);
}

BrimvatAudioProcessorEditor::~BrimvatAudioProcessorEditor()
{
    stopTimer();
    setLookAndFeel (nullptr);
    // Both caches hold images and layouts of this process's fonts; they must not outlive the
    // last editor (JUCE may shut down after it).
    ledTextCache().clear();
    infoTextCache().clear();
}

void BrimvatAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The design surface is opaque and paints every pixel it covers: only the strips beside or
    // below it, when the window's proportions differ from the design's, need this fill. The
    // whole pixels it covers are left out (its scaled edge may cover a pixel only in part).
    const auto scale = content.getTransform().mat00;
    g.excludeClipRegion (
        { 0, 0, (int) std::floor ((float) designWidth * scale), (int) std::floor ((float) designHeight * scale) });
    g.fillAll (lookAndFeel.getPalette().background);
}

void BrimvatAudioProcessorEditor::loadStoredTheme()
{
    // Motion is the user's one switch for every editor of the process, as the settings file
    // that keeps it is one: the last editor opened or switched puts the stored one in force.
    BrimColours::motion = presetBar.storedMotion();
    lookAndFeel.setTheme (presetBar.storedTheme());
    setLookAndFeel (&lookAndFeel);
    presetBar.onThemeChanged = [this] (int theme) { themeChanged (theme); };
}

void BrimvatAudioProcessorEditor::tellUserSettingsNotRead()
{
    if (std::exchange (settingsNoticeAsked, true))
        return;

    tellSettingsNotRead (presetBar.settings.getUserFile(), presetBar.settingsNotice());
}

void BrimvatAudioProcessorEditor::tellSettingsNotRead (const juce::File& file, const juce::String& notice)
{
    if (notice.isNotEmpty() && UserSettings::firstTimeTold (file))
        dialogs->confirm ("Settings not read", notice, "OK", nullptr);
}

void BrimvatAudioProcessorEditor::themeChanged (int theme)
{
    lookAndFeel.setTheme (theme);
    sendLookAndFeelChange();
    repaint();
}

void BrimvatAudioProcessorEditor::lookAndFeelChanged()
{
    applyGroupColours();
    applyCaptionLook();
}

void BrimvatAudioProcessorEditor::createDimCovers()
{
    for (const auto id : PanelTable::chainOrder)
    {
        auto cover = std::make_unique<DimCover>();
        addChildComponent (*cover);
        dimCovers.emplace_back (&panelOf (id), std::move (cover));
    }
}

void BrimvatAudioProcessorEditor::moveChildrenIntoContent()
{
    // A copy of the list: moving a child out of the editor shortens the editor's own list, and
    // walking that list while moving would skip every second child. addChildComponent keeps
    // each child's visibility, and walking bottom first keeps the stacking order.
    const auto children = getChildren();
    for (auto* child : children)
        content.addChildComponent (child);

    addAndMakeVisible (content);
}

void BrimvatAudioProcessorEditor::setInitialSize()
{
    // Read before the first setSize: every layout stores the current width into uiWidth.
    const int storedWidth = audioProcessor.uiWidth.load();

    setSize (designWidth, designHeight);

    // Made resizable only now, so that the resize corner is the editor's own child and stays
    // outside the scaled design surface.
    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    getConstrainer()->setFixedAspectRatio ((double) designWidth / (double) designHeight);

    if (storedWidth >= minimumWidth && storedWidth <= maximumWidth)
        setSize (storedWidth, juce::roundToInt ((double) (storedWidth * designHeight) / (double) designWidth));
}

float BrimvatAudioProcessorEditor::rawValue (const char* id) const noexcept
{
    if (auto* value = audioProcessor.apvts.getRawParameterValue (id))
        return value->load();
    return 0.0f;
}

std::array<SectionPanel*, PanelTable::count> BrimvatAudioProcessorEditor::allPanels() noexcept
{
    std::array<SectionPanel*, PanelTable::count> panels {};
    for (std::size_t i = 0; i < panels.size(); ++i)
        panels[i] = panelParts[i].panel;
    return panels;
}

SectionPanel& BrimvatAudioProcessorEditor::panelOf (PanelTable::PanelId id) const noexcept
{
    return *panelParts[(std::size_t) id].panel;
}

const PanelTable::Row* BrimvatAudioProcessorEditor::rowOf (const SectionPanel* panel) const noexcept
{
    for (const auto& row : PanelTable::rows)
        if (&panelOf (row.id) == panel)
            return &row;
    return nullptr;
}
