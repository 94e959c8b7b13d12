#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/EditorContent.h"
#include "editor/PanelTable.h"
#include "editor/WindowDialogPresenter.h"
#include "editor/overlays/ArpOverlay.h"
#include "editor/overlays/InfoOverlay.h"
#include "editor/overlays/SimplePage.h"
#include "editor/presets/PresetBar.h"
#include "processor/BrimvatAudioProcessor.h"
#include "ui/HeldNotices.h"
#include "ui/controls/DimCover.h"
#include "ui/controls/HoverTooltipWindow.h"
#include "ui/controls/LabelledKnob.h"
#include "ui/controls/ListenButton.h"
#include "ui/controls/MiniMacro.h"
#include "ui/controls/MomentaryButton.h"
#include "ui/controls/ParameterBinding.h"
#include "ui/controls/PitchRangeSlider.h"
#include "ui/controls/PowerButton.h"
#include "ui/controls/SectionPanel.h"
#include "ui/displays/BufferVisualiserComponent.h"
#include "ui/displays/ModalResonatorDisplay.h"
#include "ui/displays/PitchKeyboard.h"
#include "ui/displays/SignalPathComponent.h"
#include "ui/displays/VoiceMeter.h"
#include "ui/displays/XYScopeComponent.h"
#include "ui/look/BrimvatLookAndFeel.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

/** The plug-in's window. Every child lives on one design surface of 1200 × 800 (content), which
    is scaled uniformly into the window. Seventeen panels carry the knobs and choosers bound to
    the processor's parameters; the header holds the pitch controls, the monitor selection and
    the macros; a 66 ms poll follows what the processor publishes. Message thread only; the
    processor outlives the editor.

    Its parts live in separate sources: layout (EditorLayout.cpp), backdrop (EditorBackdrop.cpp),
    capture row and import (CaptureRow.cpp), the knobs (PanelKnobs.h, bound in PanelKnobs.cpp), choosers
    (PanelChoosers.cpp), switches and badges (BlockSwitches.cpp), panel adaptation
    (PanelAdaptation.cpp), header and poll (HeaderAndPoll.cpp). */
class BrimvatAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::FileDragAndDropTarget,
                                    private juce::Timer
{
public:
    /** dialogs: where the editor's questions, messages, menus and choosers go; by default alert
        windows on the design surface and the system's chooser (tests pass one that records). */
    explicit BrimvatAudioProcessorEditor (BrimvatAudioProcessor&, std::unique_ptr<DialogPresenter> dialogs = nullptr);
    ~BrimvatAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    /** Restyles what the editor styles by its theme beyond what is painted from the palette:
        the group colours and the choosers' captions. */
    void lookAndFeelChanged() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** One panel's on/off lamp and listen pill with their binding. Fields are destroyed in
        reverse order: the pill, then the binding before its lamp. */
    struct PanelSwitch
    {
        SectionPanel* panel = nullptr;
        juce::String onParamId; // empty: no lamp
        int listenPoint = 0;    // the monitor point the pill selects; 0: no pill
        std::unique_ptr<PowerButton> power;
        std::unique_ptr<ToggleBinding> powerBinding;
        std::unique_ptr<ListenButton> listen;
    };

    /** The design surface, host of the dialogs. */
    EditorContent& getContent() noexcept { return content; }

    /** Shows theme (a Theme): the look and feel takes its palette, and the editor and every
        child restyle themselves by it (group colours, captions), then everything repaints. Only
        this editor changes. The preset bar calls it after a theme or motion choice. */
    void themeChanged (int theme);

    /** The palette of the theme this editor shows. */
    const BrimPalette& getPalette() const noexcept { return lookAndFeel.getPalette(); }

    /** Leaves the simple view when it is on and flashes the panel of a block key ("input",
        "ring", "echo", ..., "output"); an unknown key does nothing. */
    void showBlock (const juce::String& blockKey);

    /** Brings pills, panel flags and dim covers in line with the monitor, the lamps, the
        block order and the simple view. */
    void updateBlockSwitches();
    /** Sets the order badges of the seven re-orderable blocks. */
    void updateOrderNumbers();
    /** Accent colours of the two panel groups and the fill of the generation knobs. */
    void applyGroupColours();
    /** Makes point the monitor point as one host gesture, then refreshes the switches. */
    void setMonitorPoint (int point);

    /** The source rule: which input and FM knobs show and work; then layoutSourceKnobs. */
    void updateInputModeControls();
    /** Titles the source-figure panel and lays out the figure's knobs. */
    void layoutSourceKnobs();
    /** The resonator-type rule: which Decay/Bright pair shows, Modes and spacing enabled. */
    void updateResonatorControls();
    /** The pitch-mode rule: Root, root chooser, keyboard, Gate, Release and TUNE. */
    void updatePitchLockControls();

    /** Opens the "Import Audio File" dialog. */
    void openImportDialog();
    /** Imports file as the WAV source; a refusal is shown to the user ("Audio file not
        loaded") and the current file stays, and so is what is missing of a file loaded in part. */
    void importAudioFile (const juce::File& file);
    /** Makes what a restored state's import came to, when it was refused or loaded in part, one
        of the held notices: the poll shows it once the editor is on the screen, when it opens or
        when a restore happens while it is open, and again until the user has answered it. */
    void holdRestoredImportReports();

    /** Tells the user that the settings file named file could not be read (notice: what
        became of it, from UserSettings::notReadNotice), once per process for each file: the
        Standalone hands its own file's notice here, the editor its user settings'. */
    void tellSettingsNotRead (const juce::File& file, const juce::String& notice);

    /** Whether path ends in an extension the import dialog lists. */
    static bool hasImportableExtension (const juce::String& path);

    PresetBar& getPresetBar() noexcept { return presetBar; }
    ArpOverlay& getArpOverlay() noexcept { return arpOverlay; }
    InfoOverlay& getInfoOverlay() noexcept { return infoOverlay; }
    SimplePage* getSimplePage() noexcept { return simplePage.get(); }
    juce::ToggleButton& getSimpleToggle() noexcept { return simpleToggle; }

    static constexpr int designWidth = 1200;
    static constexpr int designHeight = 800;
    static constexpr int minimumWidth = 720, maximumWidth = 1920;
    static constexpr int minimumHeight = 480, maximumHeight = 1280;

private:
    friend struct BrimvatEditorTestAccess;
    friend struct PanelKnobs;

    /** A knob on a panel. Its caption, parameter, value text, arc and place are its row in
        PanelKnobs.h: a knob is its member here and that row. */
    struct PanelKnob : LabelledKnob
    {
        PanelKnob()
            : LabelledKnob ({})
        {
        }
    };

    //==============================================================================
    // The seventeen panel groups: each panel followed by the controls that sit on it.

    struct InputGroup
    {
        explicit InputGroup (BrimvatAudioProcessor& p)
            : xyScope (p)
        {
        }
        SectionPanel panel { "INPUT" };
        juce::ComboBox sourceChooser;
        std::unique_ptr<ChooserBinding> sourceBinding;
        juce::Label sourceCaption;
        PanelKnob gain, interval, length, spread, release;
        XYScopeComponent xyScope;
    };

    struct SourceFigureGroup
    {
        SectionPanel panel { "FM PING" };
        PanelKnob fmPitch, fmRatio, fmIndex, fmSweep, fmFeedback, fmDecay;
        PanelKnob mathPitch, mathDrift, mathRatio, harmPhase, harmDecay, attrA, attrB, attrC, attrD, attrSmooth, superM,
            superN1, superN2, superN3, spiroGear, spiroArm, moireZoom, moireOffset, flowMorph;
        juce::Label flowCaption;
        juce::ComboBox flowChooser;
        std::unique_ptr<ChooserBinding> flowBinding;
    };

    struct ShiftRingGroup
    {
        SectionPanel panel { "SHIFT/RING" };
        PanelKnob shift, ringFreq, ringMix;
    };

    struct EchoGroup
    {
        SectionPanel panel { "ECHO" };
        PanelKnob time, feedback, diffuse, modRate, modDepth, drive;
    };

    struct ReverbGroup
    {
        SectionPanel panel { "REVERB" };
        PanelKnob decay, damping, wet, feedback;
    };

    struct FilterGroup
    {
        SectionPanel panel { "FILTER / LFO" };
        PanelKnob freq, res, rate, depth, qMod;
        juce::Label shapeCaption;
        juce::ComboBox shapeChooser;
        std::unique_ptr<ChooserBinding> shapeBinding;
    };

    struct ResonatorGroup
    {
        explicit ResonatorGroup (BrimvatAudioProcessor& p)
            : display (p)
        {
        }
        SectionPanel panel { "RESONATOR" };
        PanelKnob root, combDecay, combBright, mix, modalDecay, modalBright, modes;
        juce::ComboBox typeChooser, spacingChooser;
        std::unique_ptr<ChooserBinding> typeBinding, spacingBinding;
        ModalResonatorDisplay display;
    };

    struct VoicesGroup
    {
        SectionPanel panel { "VOICES" };
        PitchRangeSlider pitchRange;
        PanelKnob reverse, voices, stack; // Reverse is shown on the POSITION panel.
        juce::Label scaleCaption;
        juce::ComboBox scaleChooser;
        std::unique_ptr<ChooserBinding> scaleBinding;
    };

    struct EnvelopeGroup
    {
        SectionPanel panel { "ENVELOPE" };
        PanelKnob attackMin, attackMax, decayMin, decayMax, sustain, releaseMin, releaseMax, velTime;
    };

    struct PositionGroup
    {
        SectionPanel panel { "POSITION" };
        PanelKnob reach, spread;
    };

    struct LoopGroup
    {
        SectionPanel panel { "LOOP" };
        PanelKnob size, jitter, scrub;
    };

    struct LimiterGroup
    {
        SectionPanel panel { "LIMITER" };
        PanelKnob thresh, release;
    };

    struct StutterGroup
    {
        SectionPanel panel { "STUTTER" };
        PanelKnob rate, chance, repeats, pitch, shrink;
    };

    struct BounceGroup
    {
        SectionPanel panel { "BOUNCE" };
        PanelKnob time, accel, decay, mix;
    };

    struct AsrGroup
    {
        SectionPanel panel { "ASR" };
        PanelKnob comp, drive, bits;
        juce::Label rateCaption;
        juce::ComboBox rateChooser;
        std::unique_ptr<ChooserBinding> rateBinding;
    };

    struct TuneGroup
    {
        SectionPanel panel { "TUNE" };
        PanelKnob amount, speed, thresh;
        juce::Label detectedCaption, detectedReadout;
    };

    struct OutputGroup
    {
        SectionPanel panel { "OUTPUT" };
        PanelKnob voices, volume, direct;
    };

    //==============================================================================
    void timerCallback() override;

    // Construction steps, in the order the constructor runs them.
    void loadStoredTheme();
    /** The notice that the user settings could not be read, asked of the preset bar at the
        first poll, when the editor is up and about to be seen. */
    void tellUserSettingsNotRead();
    void addDisplaysAndCaptureRow();
    void addPanels();
    void setUpPanelChoosers();
    /** The captions' font and the pitch read-out's background, by the theme. */
    void applyCaptionLook();
    void addHeaderControls();
    void bindKnobs();
    void addMonitorSelection();
    void createPanelSwitches();
    void addOverlaysAndMacros();
    void createDimCovers();
    void moveChildrenIntoContent();
    void setInitialSize();

    // Steps of the layout.
    void layoutHeaderAndDisplays();
    void layoutPanels();
    void layoutPanelSwitches();

    void paintBackdrop (juce::Graphics&);

    void previewPressed();
    void listenClicked (int point);
    void simpleToggleClicked();
    void arpButtonClicked();
    void infoButtonClicked();
    void pollDetectedPitch();

    /** The panel of a block key of the help overlay, or null. */
    SectionPanel* panelForBlockKey (const juce::String& key) noexcept;
    /** The panel of a row of PanelTable. */
    SectionPanel& panelOf (PanelTable::PanelId id) const noexcept;
    /** The row of PanelTable a panel has; null for a component that is none of the panels. */
    const PanelTable::Row* rowOf (const SectionPanel* panel) const noexcept;
    /** All seventeen panels in declaration order. */
    std::array<SectionPanel*, PanelTable::count> allPanels() noexcept;
    /** The chain position of a panel, given the generation slots (0 source ... 7 playback side). */
    int chainPosition (const SectionPanel* panel, const int* genSlots) const noexcept;
    float rawValue (const char* id) const noexcept;

    //==============================================================================
    BrimvatAudioProcessor& audioProcessor;
    // Every binding of this editor's controls to the processor's parameters, which the poll
    // follows; before every member that binds, so that it outlives them all.
    ParameterBindings bindings;
    // This editor's look and feel: the palette of its theme, which every child paints with.
    BrimvatLookAndFeel lookAndFeel;
    EditorContent content;
    std::vector<std::pair<SectionPanel*, std::unique_ptr<DimCover>>> dimCovers;
    // Before everything that asks it for a dialog; it closes what is still open when it goes.
    std::unique_ptr<DialogPresenter> dialogs;
    // The messages that must reach the user, each kept by its source until answered (the
    // restored import's: holdRestoredImportReports); the poll shows them.
    HeldNotices heldNotices;
    HoverTooltipWindow tooltipWindow { this, 600 };
    VoiceMeter voiceMeter;
    BufferVisualiserComponent bufferView;
    SignalPathComponent signalPath;

    // The capture row.
    juce::ToggleButton poolButton { "Pool" }, wavButton { "WAV" };
    MomentaryButton previewButton { "Preview" };
    juce::TextButton importButton { "Import WAV" };
    juce::Rectangle<int> captureRowArea;

    InputGroup input;
    SourceFigureGroup figure;
    ShiftRingGroup shiftRing;
    EchoGroup echo;
    ReverbGroup reverb;
    FilterGroup filter;
    ResonatorGroup resonator;
    VoicesGroup voices;
    EnvelopeGroup envelope;
    PositionGroup position;
    LoopGroup loop;
    LimiterGroup limiter;
    StutterGroup stutter;
    BounceGroup bounce;
    AsrGroup asr;
    TuneGroup tune;
    OutputGroup output;

    /** A panel and the knobs on it. */
    struct PanelParts
    {
        SectionPanel* panel;
        std::vector<LabelledKnob*> knobs;
    };

    /** Every row of PanelTable's parts in PanelId order, the knobs as PanelKnobs.h places them. */
    std::array<PanelParts, PanelTable::count> partsOfPanels();

    /** After the groups: it reads them. */
    const std::array<PanelParts, PanelTable::count> panelParts = partsOfPanels();

    PresetBar presetBar;
    std::unique_ptr<SimplePage> simplePage;
    juce::ToggleButton simpleToggle { "Simple" };
    std::array<MiniMacro, 4> macros { MiniMacro ("Chaos"), MiniMacro ("Space"), MiniMacro ("Grit"),
                                      MiniMacro ("Body") };

    juce::TextButton arpButton { "Arp" };
    ArpOverlay arpOverlay;
    juce::TextButton infoButton { "Info" };
    int lastStutterCount = 0;
    bool settingsNoticeAsked = false;
    InfoOverlay infoOverlay;

    // Header pitch and monitor controls.
    juce::ComboBox pitchModeBox;
    juce::ToggleButton gateToggle { "Gate" };
    juce::ComboBox pitchRootBox;
    PitchKeyboard pitchKeyboard;
    std::unique_ptr<ChooserBinding> pitchModeBinding;
    std::unique_ptr<ToggleBinding> gateBinding;
    std::unique_ptr<ChooserBinding> pitchRootBinding;
    juce::Rectangle<int> pitchCaptionArea;
    juce::ComboBox monitorBox;
    std::unique_ptr<ChooserBinding> monitorBinding;
    juce::ToggleButton soloToggle { "Solo" };
    std::unique_ptr<ToggleBinding> soloBinding;

    std::vector<PanelSwitch> panelSwitches;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrimvatAudioProcessorEditor)
};
