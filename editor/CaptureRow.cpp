#include "BrimvatAudioProcessorEditor.h"

#include <optional>
#include <utility>

// The capture row above the capture buffer view (display toggles, preview, import) and the
// import of audio files by dialog or by dropping them on the editor.

namespace
{
// AIFF-C (".aifc", as sox names it) is read by the AIFF reader.
const juce::StringArray importableExtensions { ".wav", ".aif", ".aiff", ".aifc", ".flac" };

/** Why a dropped entry that the import was not given cannot be imported. */
juce::String dropRefusal (const juce::String& path)
{
    if (! BrimvatAudioProcessorEditor::hasImportableExtension (path))
        return "Only .wav, .aif, .aiff, .aifc and .flac files can be imported.";

    if (juce::File::isAbsolutePath (path) && juce::File (path).isDirectory())
        return "This is a folder, not a file.";

    return "The file does not exist.";
}

juce::String fileNameOf (const juce::String& path)
{
    return juce::File::createFileWithoutCheckingPath (path).getFileName();
}

/** The title and message of an import that was refused or loaded in part; none for a file
    loaded whole. */
std::optional<std::pair<juce::String, juce::String>>
    importResultText (const juce::String& fileName, const BrimvatAudioProcessor::WavLoadResult& result)
{
    if (! result.loaded())
        return std::pair<juce::String, juce::String> ("Audio file not loaded",
                                                      "\"" + fileName + "\" could not be loaded. " + result.reason);
    if (result.notice.isNotEmpty())
        return std::pair<juce::String, juce::String> ("Audio file loaded in part",
                                                      "\"" + fileName + "\" was loaded in part. " + result.notice);
    return std::nullopt;
}

void tellImportResult (DialogPresenter& dialogs, const juce::String& fileName,
                       const BrimvatAudioProcessor::WavLoadResult& result)
{
    if (const auto text = importResultText (fileName, result))
        dialogs.confirm (text->first, text->second, "OK", {});
}
} // namespace

void BrimvatAudioProcessorEditor::addDisplaysAndCaptureRow()
{
    addAndMakeVisible (voiceMeter);

    bufferView.thumbnail = &audioProcessor.thumbnail;
    addAndMakeVisible (bufferView);

    signalPath.onListen = [this] (int point) { listenClicked (point); };
    signalPath.dialogs = dialogs.get();
    addAndMakeVisible (signalPath);

    // The display toggles start on at every opening, as the view does.
    poolButton.setToggleState (true, juce::dontSendNotification);
    poolButton.setTooltip ("Show the live capture buffer");
    poolButton.onClick = [this]
    {
        bufferView.showPool = poolButton.getToggleState();
        bufferView.repaint();
    };
    addAndMakeVisible (poolButton);

    wavButton.setToggleState (true, juce::dontSendNotification);
    wavButton.setTooltip ("Overlay the loaded WAV file");
    wavButton.onClick = [this]
    {
        bufferView.showWav = wavButton.getToggleState();
        bufferView.repaint();
    };
    addAndMakeVisible (wavButton);

    previewButton.setTooltip ("Monitor the capture buffer, 50 ms behind the write head");
    previewButton.onPress = [this] { previewPressed(); };
    addAndMakeVisible (previewButton);

    importButton.setTooltip ("Load an audio file as the WAV input (or drag and drop it onto the display)");
    importButton.onClick = [this] { openImportDialog(); };
    addAndMakeVisible (importButton);
}

void BrimvatAudioProcessorEditor::previewPressed()
{
    if (audioProcessor.previewActive.load())
    {
        audioProcessor.previewStopRequest.store (true);
        return;
    }

    audioProcessor.previewStopRequest.store (false);
    audioProcessor.previewStartRequest.store (true);
}

void BrimvatAudioProcessorEditor::openImportDialog()
{
    juce::Component::SafePointer<BrimvatAudioProcessorEditor> editor (this);
    dialogs->chooseFile ("Import Audio File", juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                         "*.wav;*.aif;*.aiff;*.aifc;*.flac",
                         juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                         [editor] (const juce::File& file)
                         {
                             if (editor == nullptr || file == juce::File() || ! file.existsAsFile())
                                 return;
                             editor->importAudioFile (file);
                         });
}

void BrimvatAudioProcessorEditor::importAudioFile (const juce::File& file)
{
    // The poll shows the new name.
    tellImportResult (*dialogs, file.getFileName(), audioProcessor.tryLoadWavFile (file));
}

void BrimvatAudioProcessorEditor::holdRestoredImportReports()
{
    // The processor keeps the report until the user has answered it: the notice survives
    // editors a host makes and destroys unseen, and one closed before it was answered.
    heldNotices.add (
        [&p = audioProcessor]() -> std::optional<HeldNotices::Notice>
        {
            const auto report = p.restoredImportReportToTell();
            if (! report.has_value())
                return std::nullopt;

            const auto text = importResultText (report->fileName, report->result);
            if (! text.has_value())
                return std::nullopt;

            return HeldNotices::Notice { text->first, text->second,
                                         [&p, told = *report] { p.dropRestoredImportReport (told); } };
        });
}

bool BrimvatAudioProcessorEditor::hasImportableExtension (const juce::String& path)
{
    for (const auto& extension : importableExtensions)
        if (path.endsWithIgnoreCase (extension))
            return true;
    return false;
}

bool BrimvatAudioProcessorEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (const auto& path : files)
        if (hasImportableExtension (path))
            return true;
    return false;
}

void BrimvatAudioProcessorEditor::fileDragEnter (const juce::StringArray&, int, int)
{
    bufferView.dragHighlight = true;
    bufferView.repaint();
}

void BrimvatAudioProcessorEditor::fileDragExit (const juce::StringArray&)
{
    bufferView.dragHighlight = false;
    bufferView.repaint();
}

void BrimvatAudioProcessorEditor::filesDropped (const juce::StringArray& files, int, int)
{
    bufferView.dragHighlight = false;
    bufferView.repaint();

    if (files.isEmpty())
        return;

    // The first entry that is an existing audio file by its extension; nothing else reaches
    // the import (a text file or a folder among the drop must not replace the current file).
    for (const auto& path : files)
        if (hasImportableExtension (path) && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
        {
            importAudioFile (juce::File (path));
            return;
        }

    // Nothing to import: name the entry the user most likely meant.
    auto named = files[0];
    for (const auto& path : files)
        if (hasImportableExtension (path))
        {
            named = path;
            break;
        }

    dialogs->confirm ("Audio file not loaded",
                      "\"" + fileNameOf (named) + "\" could not be loaded. " + dropRefusal (named), "OK", {});
}
