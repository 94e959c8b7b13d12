#include "BrimvatAudioProcessorEditor.h"

#include "editor/presets/UserSettings.h"
#include "ui/look/BrimColours.h"
#include "ui/look/LedText.h"

#include <cmath>

BrimvatAudioProcessorEditor::StoredThemeInForce::StoredThemeInForce()
{
    // The same file the preset bar opens a moment later; it only reads it here.
    UserSettings::Files settings;
    settings.setStorageParameters (UserSettings::options());
    BrimColours::setTheme (UserSettings::storedTheme (settings.getUserSettings()));
    BrimColours::motion = UserSettings::storedMotion (settings.getUserSettings());
}

BrimvatAudioProcessorEditor::BrimvatAudioProcessorEditor (BrimvatAudioProcessor& p,
                                                          std::unique_ptr<DialogPresenter> presenter)
    : juce::AudioProcessorEditor (p)
    , audioProcessor (p)
    , dialogs (presenter != nullptr ? std::move (presenter) : std::make_unique<WindowDialogPresenter> (content))
    , voiceMeter (p)
    , bufferView (p)
    , signalPath (p)
    , input (p)
    , resonator (p)
    , presetBar (p, *dialogs)
    , arpOverlay (p)
    , infoOverlay (p)
    , pitchKeyboard (p)
{
    // Controls pick some fonts and colours while they are set up (chooser captions, the pitch
    // read-out's background): the stored theme must be in force before any of that happens,
    // or the first editor of a process would look different from every later one. The members
    // above found it in force already (storedThemeInForce); the look and feel takes it here.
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
    applyGroupColours();
    addOverlaysAndMacros();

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
    g.fillAll (BrimColours::background);
}

void BrimvatAudioProcessorEditor::loadStoredTheme()
{
    BrimColours::setTheme (presetBar.storedTheme());
    BrimColours::motion = presetBar.storedMotion();
    lookAndFeel.refreshColours();
    setLookAndFeel (&lookAndFeel);
    presetBar.onThemeChanged = [this] (int theme) { themeChanged (theme); };
}

void BrimvatAudioProcessorEditor::themeChanged (int theme)
{
    BrimColours::setTheme (theme);
    lookAndFeel.refreshColours();
    applyGroupColours();
    sendLookAndFeelChange();
    repaint();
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
