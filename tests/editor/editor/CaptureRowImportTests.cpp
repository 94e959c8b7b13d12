#include "EditorWindowTestHelpers.h"
#include "FileChooserTestHelpers.h"
#include "PresetTestHelpers.h"

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include <sys/stat.h>
#endif

// Audio files reach the WAV source by the import dialog or by a drop on the editor: which drags
// the editor takes, the highlight while a file hovers, what a drop hands to the import, and how
// a refused file is reported while the current one stays.

using namespace editortest;

namespace
{
/** A file with the given name and text in a fresh folder, deleted with the object. */
struct TextFile
{
    TextFile (const juce::String& name, const juce::String& text)
    {
        folder.getFile().createDirectory();
        file = folder.getFile().getChildFile (name);
        file.replaceWithText (text);
    }
    ~TextFile() { folder.getFile().deleteRecursively(); }

    juce::TemporaryFile folder;
    juce::File file;
};
} // namespace

using CaptureRowImport = EditorWindowTest;

// Every file drag is taken: the import reads a file by what it holds, whatever its name, and a
// drop it cannot import is answered with the reason, never met with silence.
TEST_F (CaptureRowImport, TakesEveryFileDrag)
{
    auto& editor = open();
    EXPECT_FALSE (editor.isInterestedInFileDrag ({}));
    for (const juce::StringArray files : { juce::StringArray { "/music/take.wav" },
                                           { "/music/TAKE.AIFF" },
                                           { "/music/take.ogg" },
                                           { "/music/take.mp3" },
                                           { "/music/notes.txt" },
                                           { "/music/folder" },
                                           { "/music/take" },
                                           { "/music/a.txt", "/music/b.wav" } })
        EXPECT_TRUE (editor.isInterestedInFileDrag (files)) << files.joinIntoString (", ");
}

TEST_F (CaptureRowImport, HighlightsTheCaptureViewWhileAFileHovers)
{
    auto& editor = open();
    auto* view = childrenOfType<BufferVisualiserComponent> (editor).front();
    const juce::StringArray files { "/music/take.wav" };

    editor.fileDragEnter (files, 300, 120);
    EXPECT_TRUE (view->dragHighlight);
    editor.fileDragExit (files);
    EXPECT_FALSE (view->dragHighlight);
    EXPECT_TRUE (processor.wavName.isEmpty()) << "leaving loads nothing";

    editor.fileDragEnter (files, 300, 120);
    editor.filesDropped ({}, 300, 120);
    EXPECT_FALSE (view->dragHighlight);
    EXPECT_TRUE (dialogs->dialogs.empty()) << "an empty drop says nothing";
}

TEST_F (CaptureRowImport, ADroppedAudioFileBecomesTheWavSource)
{
    auto& editor = open();
    TempSineWav wav;
    ASSERT_TRUE (wav.ok);
    TextFile notes ("notes.txt", "not audio");

    // The text file first: the import is given the audio file, nothing else.
    editor.filesDropped ({ notes.file.getFullPathName(), wav.file().getFullPathName() }, 300, 120);
    EXPECT_EQ (processor.wavName.get(), wav.file().getFileName());
    EXPECT_TRUE (dialogs->dialogs.empty());

    pollOnce (editor);
    EXPECT_EQ (childrenOfType<BufferVisualiserComponent> (editor).front()->wavName, wav.file().getFileName());
}

// A dropped file is imported by what it holds: audio under any name loads, and among several
// entries the first that holds audio is taken, whatever the names of those before it.
TEST_F (CaptureRowImport, ADroppedFileImportsByWhatItHoldsWhateverItsName)
{
    auto& editor = open();
    TempSineWav wav;
    ASSERT_TRUE (wav.ok);
    TextFile notes ("notes.wav", "a text named as a recording");

    for (const juce::String name : { "take.mp3", "take", "take.txt" })
    {
        SCOPED_TRACE (name);
        const auto renamed = notes.folder.getFile().getChildFile (name);
        ASSERT_TRUE (wav.file().copyFileTo (renamed));

        dialogs->dialogs.clear();
        editor.filesDropped ({ notes.file.getFullPathName(), renamed.getFullPathName() }, 300, 120);
        EXPECT_EQ (processor.wavName.get(), name);
        EXPECT_TRUE (dialogs->dialogs.empty()) << dialogs->dialogs.front().message;
    }
}

// The window's peer keeps the component last under a drag and asks again only when it changes.
// A drop that no component took (a file refused, or text, which nothing in the editor takes)
// once left it at "no target": the next drop at the same place, with no leave between (an X11
// drag after a drop sends none), vanished. Driven through the peer as JUCE's X11 drag code
// drives it: moves, then the drop.
TEST_F (CaptureRowImport, ADropAfterOneNobodyTookImportsWithoutALeaveBetween)
{
    ignoreXErrors();
    auto& editor = open();
    showOnDesktop (editor);
    auto* peer = editor.getPeer();
    ASSERT_NE (peer, nullptr);

    auto* view = childrenOfType<BufferVisualiserComponent> (editor).front();
    const auto over = editor.getLocalArea (view, view->getLocalBounds()).getCentre();

    TempSineWav wav;
    ASSERT_TRUE (wav.ok);
    TextFile notes ("notes.txt", "not audio");

    const auto drag = [&] (const juce::StringArray& files, const juce::String& text)
    {
        juce::ComponentPeer::DragInfo info;
        info.files = files;
        info.text = text;
        for (const auto step : { juce::Point<int> (-40, -30), juce::Point<int> (0, 0) })
        {
            info.position = over + step;
            peer->handleDragMove (info);
        }
        const auto taken = peer->handleDragDrop (info);
        deliverPostedMessages(); // the peer hands the drop over in a message of its own
        return taken;
    };

    struct Case
    {
        const char* what;
        juce::StringArray files;
        juce::String text;
        size_t messages; // what the first drop says
    };
    const Case firstDrops[] = {
        { "a text file", { notes.file.getFullPathName() }, {}, 1 },
        { "a file that is gone", { notes.file.getSiblingFile ("gone.txt").getFullPathName() }, {}, 1 },
        { "text", {}, "some words from a browser", 0 },
    };

    for (const auto& c : firstDrops)
    {
        SCOPED_TRACE (c.what);
        processor.wavName.set ({});
        dialogs->dialogs.clear();

        drag (c.files, c.text);
        EXPECT_EQ (dialogs->dialogs.size(), c.messages);
        EXPECT_TRUE (processor.wavName.isEmpty());

        EXPECT_TRUE (drag ({ wav.file().getFullPathName() }, {})) << "the editor takes the next drop";
        EXPECT_EQ (processor.wavName.get(), wav.file().getFileName());
        EXPECT_EQ (dialogs->dialogs.size(), c.messages);
    }
}

TEST_F (CaptureRowImport, ARefusedDropIsReportedAndTheCurrentFileStays)
{
    auto& editor = open();
    TempSineWav loaded;
    ASSERT_TRUE (processor.loadWavFile (loaded.file()));
    const auto loadedName = processor.wavName.get();

    TextFile notes ("notes.txt", "not audio");
    TextFile fakeWav ("take.wav", "RIFF? no, just text");
    // A FLAC whose stream info claims a minute of stereo while its decoding stops at once (the
    // metadata block after it runs on into zeros): nothing of it decodes.
    TextFile broken ("broken.flac", "");
    {
        const unsigned char streamInfo[] = {
            'f',  'L',  'a',  'C',  0x00, 0x00, 0x00, 0x22,       // a stream info block of 34 bytes; more follow
            0x10, 0x00, 0x10, 0x00, 0,    0,    0,    0,    0, 0, // blocks of 4096 frames, frame sizes unknown
            0x0b, 0xb8, 0x02, 0xf0, 0x00, 0x2b, 0xf2, 0x00,       // 48 kHz, 2 channels, 16 bits, 2,880,000 frames
        };
        juce::MemoryOutputStream flac;
        flac.write (streamInfo, sizeof (streamInfo));
        flac.writeRepeatedByte (0, 16 + 40000); // the checksum, then zeros
        broken.file.replaceWithData (flac.getData(), flac.getDataSize());
    }
    juce::TemporaryFile folderHolder;
    const auto folder = folderHolder.getFile().getSiblingFile (folderHolder.getFile().getFileName() + " drums.wav");
    ASSERT_TRUE (folder.createDirectory());

    struct Case
    {
        juce::StringArray files;
        juce::String message; // how the message starts
    };
    std::vector<Case> cases {
        { { notes.file.getFullPathName() },
          "\"notes.txt\" could not be loaded. The file is not in an audio format that can be read, such as WAV, AIFF "
          "or FLAC." },
        { { folder.getFullPathName() },
          "\"" + folder.getFileName() + "\" could not be loaded. This is a folder, not a file." },
        { { notes.file.getFullPathName(), fakeWav.file.getFullPathName() },
          "\"take.wav\" could not be loaded. The file is not in an audio format that can be read, such as WAV, AIFF "
          "or FLAC." },
        { { broken.file.getFullPathName() },
          "\"broken.flac\" could not be loaded. The file is damaged: none of its audio could be decoded." },
        { { "relative/take.wav" }, "\"take.wav\" could not be loaded. The file does not exist." },
        { { "/no/such/folder/take.flac" }, "\"take.flac\" could not be loaded. The file does not exist." },
    };

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    // The drop looks at what a file holds: a pipe is never opened (that would wait for a writer).
    const auto pipe = notes.folder.getFile().getChildFile ("take");
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    cases.push_back ({ { pipe.getFullPathName() },
                       "\"take\" could not be loaded. This is not a regular file (a pipe or a device, say)." });
#endif

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.files.joinIntoString (", "));
        dialogs->dialogs.clear();
        editor.filesDropped (c.files, 300, 120);
        ASSERT_EQ (dialogs->dialogs.size(), 1u);
        const auto& dialog = dialogs->dialogs.front();
        EXPECT_EQ (dialog.title, "Audio file not loaded");
        EXPECT_TRUE (dialog.message.startsWith (c.message)) << dialog.message;
        EXPECT_EQ (dialog.buttons.joinIntoString ("|"), "OK");
        EXPECT_FALSE (dialog.action) << "a message, no question";
        EXPECT_EQ (processor.wavName.get(), loadedName);
    }

    folder.deleteRecursively();
}

TEST_F (CaptureRowImport, TheDialogsChoiceGoesThroughTheSameImport)
{
    auto& editor = open();
    TextFile empty ("silence.aiff", "");
    editor.importAudioFile (empty.file);
    ASSERT_EQ (dialogs->dialogs.size(), 1u);
    EXPECT_EQ (dialogs->dialogs.front().message, "\"silence.aiff\" could not be loaded. The file is empty.");

    TempSineWav wav;
    editor.importAudioFile (wav.file());
    EXPECT_EQ (dialogs->dialogs.size(), 1u);
    EXPECT_EQ (processor.wavName.get(), wav.file().getFileName());
}

// A file that loads in part (cut short) is loaded and what is missing is said; a session whose
// file was refused or loaded in part tells it when the editor is on the screen, as an import
// would, once the user has answered it.
TEST_F (CaptureRowImport, AFileLoadedInPartAndARestoredImportsProblemAreTold)
{
    TempSineWav wav;
    ASSERT_TRUE (wav.ok);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (wav.file().loadFileAsData (bytes));
    TextFile cut ("cut.wav", "");
    cut.file.replaceWithData (bytes.getData(), bytes.getSize() - 2000);

    auto& editor = open();
    editor.importAudioFile (cut.file);
    EXPECT_EQ (processor.wavName.get(), "cut.wav");
    ASSERT_EQ (dialogs->dialogs.size(), 1u);
    EXPECT_EQ (dialogs->dialogs.front().title, "Audio file loaded in part");
    EXPECT_TRUE (
        dialogs->dialogs.front().message.startsWith ("\"cut.wav\" was loaded in part. The file is cut short: "))
        << dialogs->dialogs.front().message;
    EXPECT_EQ (dialogs->dialogs.front().buttons.joinIntoString ("|"), "OK");

    // A session restored while no editor was open names a file that is gone.
    current.reset();
    const auto gone = cut.file.getSiblingFile ("gone.wav").getFullPathName();
    {
        auto state = processor.createPresetState();
        state.setProperty ("wavPath", gone, nullptr);
        juce::MemoryBlock block;
        processor.copyXmlToBinary (*state.createXml(), block);
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }
    EXPECT_EQ (processor.wavPath.get(), gone);

    auto& reopened = open();
    showOnDesktop (reopened);
    pollOnce (reopened);
    ASSERT_EQ (dialogs->dialogs.size(), 1u);
    EXPECT_EQ (dialogs->dialogs.front().title, "Audio file not loaded");
    EXPECT_EQ (dialogs->dialogs.front().message, "\"gone.wav\" could not be loaded. The file does not exist.");
    EXPECT_EQ (dialogs->dialogs.front().buttons.joinIntoString ("|"), "OK");
    EXPECT_EQ (processor.wavName.get(), "cut.wav") << "the file held stays";

    pollOnce (reopened);
    EXPECT_EQ (dialogs->dialogs.size(), 1u) << "told once";
    dialogs->pressFirstButtonOfLastDialog();
    pollOnce (reopened);
    EXPECT_EQ (dialogs->dialogs.size(), 1u) << "answered";
}

TEST_F (CaptureRowImport, TheImportButtonAsksForAnAudioFileAndImportsTheChoice)
{
    auto& editor = open();
    auto* button = buttonWithText<juce::TextButton> (editor, "Import WAV");
    ASSERT_NE (button, nullptr);

    button->triggerClick();
    deliverPostedMessages();
    ASSERT_EQ (dialogs->choosers.size(), 1u);
    const auto& chooser = dialogs->choosers.back();
    EXPECT_EQ (chooser.title, "Import Audio File");
    EXPECT_EQ (chooser.start, juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    EXPECT_EQ (chooser.patterns, "*.wav;*.aif;*.aiff;*.aifc;*.flac");
    EXPECT_EQ (chooser.browserFlags, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles);

    // Cancelled, or a file gone meanwhile: nothing is loaded and nothing is said.
    for (const auto& choice : { juce::File(), juce::File ("/no/such/take.wav") })
        chooser.onChosen (choice);
    EXPECT_TRUE (processor.wavName.isEmpty());
    EXPECT_TRUE (dialogs->dialogs.empty());

    TempSineWav wav;
    ASSERT_TRUE (wav.ok);
    chooser.onChosen (wav.file());
    EXPECT_EQ (processor.wavName.get(), wav.file().getFileName());

    // An answer that comes after the editor has gone does nothing.
    button->triggerClick();
    deliverPostedMessages();
    ASSERT_EQ (dialogs->choosers.size(), 2u);
    current.reset();
    TempSineWav late;
    ASSERT_NE (late.file().getFileName(), wav.file().getFileName());
    dialogs->choosers.back().onChosen (late.file());
    EXPECT_EQ (processor.wavName.get(), wav.file().getFileName());
}

TEST_F (CaptureRowImport, ASecondImportChooserReplacesTheFirstAndLeavesOtherChoosersOpen)
{
    const UsingChooser drawnHere (ChooserKind::drawnHere);

    ignoreXErrors();
    const auto choosersOnScreen = []
    {
        int count = 0;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)) != nullptr)
                ++count;
        return count;
    };

    auto& editor = openShowingDialogs();
    showOnDesktop (editor);

    editor.openImportDialog();
    editor.openImportDialog();
    deliverPostedMessages();
    EXPECT_EQ (choosersOnScreen(), 1) << "the first import chooser went";

    editor.getPresetBar().chooseFolder();
    deliverPostedMessages();
    EXPECT_EQ (choosersOnScreen(), 2) << "the folder chooser opens beside it";

    current.reset();
    deliverPostedMessages();
    EXPECT_EQ (choosersOnScreen(), 0) << "both close with the editor";
}

TEST_F (CaptureRowImport, TheImportChooserListsAFolderHoldingNamesThatAreNotUtf8AndImportsFromIt)
{
    const UsingChooser drawnHere (ChooserKind::drawnHere);

    // Names that JUCE's listing once copied past the string it made for them, and one that is
    // only not UTF-8; beside them an audio file and a name that is well-formed.
    RawNamedFolder music (home.getFile().getChildFile ("Music"));
    const char* const notUtf8[] = {
        "\xc0\x80 overlong zero.wav",
        "\x80 lone continuation.wav",
        "\xc1\xbf\xc1\xbf\xc1\xbf\xc1\xbf\xc1\xbf\xc1\xbf\xc1\xbf\xc1\xbf\xc1\xbf\xc1\xbf\xc1\xbf\xc1\xbf overlong.wav",
        "caf\xe9.wav",
    };
    for (const std::string name : notUtf8)
        music.file (name);
    music.file ("caf\xc3\xa9.wav");
    TempSineWav wav;
    ASSERT_TRUE (wav.ok);
    const auto take = music.folder.getChildFile ("take.wav");
    ASSERT_TRUE (wav.file().copyFileTo (take));

    ignoreXErrors();
    auto& editor = openShowingDialogs();
    showOnDesktop (editor);
    editor.openImportDialog();
    deliverPostedMessages();

    auto* window = chooserWindowOnDesktop();
    ASSERT_NE (window, nullptr);
    auto* browser = descendantOfType<juce::FileBrowserComponent> (*window);
    ASSERT_NE (browser, nullptr);

    browser->setRoot (music.folder); // as a double-click on the folder does
    auto& listing = loadedListing (*browser);
    EXPECT_EQ (listedNames (listing).joinIntoString (" | "), juce::String::fromUTF8 ("caf\xc3\xa9.wav | take.wav"));

    browser->getDisplayComponent()->setSelectedFile (take);
    auto* open = chooserButton (*window, "Open");
    ASSERT_NE (open, nullptr);
    ASSERT_TRUE (open->isEnabled());
    open->triggerClick();
    deliverPostedMessages();
    EXPECT_EQ (processor.wavName.get(), "take.wav");
    EXPECT_EQ (chooserWindowOnDesktop(), nullptr) << "the chooser closes";
}

TEST_F (CaptureRowImport, ACancelledImportChooserClosesAndLoadsNothing)
{
    const UsingChooser drawnHere (ChooserKind::drawnHere);

    TempSineWav wav;
    ASSERT_TRUE (wav.ok);
    const auto take = home.getFile().getChildFile ("take.wav");
    ASSERT_TRUE (wav.file().copyFileTo (take));

    ignoreXErrors();
    auto& editor = openShowingDialogs();
    showOnDesktop (editor);
    editor.openImportDialog();
    deliverPostedMessages();

    auto* window = chooserWindowOnDesktop();
    ASSERT_NE (window, nullptr);
    auto* browser = descendantOfType<juce::FileBrowserComponent> (*window);
    ASSERT_NE (browser, nullptr);
    ASSERT_TRUE (listedNames (loadedListing (*browser)).contains ("take.wav"));
    browser->getDisplayComponent()->setSelectedFile (take); // chosen, then cancelled

    auto* cancel = chooserButton (*window, "Cancel");
    ASSERT_NE (cancel, nullptr);
    cancel->triggerClick();
    deliverPostedMessages();

    EXPECT_EQ (chooserWindowOnDesktop(), nullptr) << "the chooser closes";
    EXPECT_TRUE (processor.wavName.isEmpty());
}
