#include "BrimvatAudioProcessorEditor.h"

#include "processor/AudioFileKind.h"

#include <optional>
#include <utility>

// The capture row above the capture buffer view (display toggles, preview, import) and the
// import of audio files by dialog or by dropping them on the editor.

namespace
{
// The names the import dialog lists; AIFF-C (".aifc", as sox names it) is read by the AIFF
// reader. A dropped file is imported by what it holds, whatever its name.
const juce::StringArray importableExtensions { ".wav", ".aif", ".aiff", ".aifc", ".flac" };

/** The entry of a drop to import: the first that holds audio the import reads, whatever its
    name; otherwise the one the user most likely meant (the first named as an audio file, or
    the first), for the import to say why it cannot be loaded. */
juce::String entryToImport (const juce::StringArray& files)
{
    for (const auto& path : files)
        if (juce::File::isAbsolutePath (path) && audioFileKindOf (juce::File (path)).isReadable())
            return path;

    for (const auto& path : files)
        if (BrimvatAudioProcessorEditor::hasImportableExtension (path))
            return path;

    return files[0];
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
    // Every file drag: the import reads a file by what it holds, and a drop it cannot import is
    // answered with the reason rather than ignored.
    return ! files.isEmpty();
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

    // A refused import leaves the current file as it is, so a text file or a folder among the
    // drop replaces nothing; the import says why it was refused.
    const auto path = entryToImport (files);
    if (juce::File::isAbsolutePath (path))
        importAudioFile (juce::File (path));
    else
        dialogs->confirm ("Audio file not loaded",
                          "\"" + fileNameOf (path) + "\" could not be loaded. The file does not exist.", "OK", {});
}
