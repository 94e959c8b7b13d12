#pragma once

// The editor's file choosers as a test meets them. A test says which one the editor shows
// (UsingChooser): the one it draws itself, as where the desktop has no chooser of its own (the
// window on the desktop, the browser inside it, the folder listing it shows once loaded), or
// the desktop's own, which in the tests is always a stand-in (StandInDesktopChooser) that
// answers as the test tells it, so that no test depends on whether zenity or kdialog is
// installed.

#include "EditorTestHelpers.h"

#include "editor/WindowDialogPresenter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#if JUCE_LINUX || JUCE_BSD
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace editortest
{
enum class ChooserKind
{
    drawnHere, // ThemedFileChooser, JUCE's browser in the editor's look
    desktops,  // the desktop's own, through juce::FileChooser
};

/** The chooser the editor shows while this lives, whatever JUCE finds on the machine; JUCE's
    answer again afterwards. */
class UsingChooser
{
public:
    explicit UsingChooser (ChooserKind kind)
    {
        WindowDialogPresenter::setShowsDesktopChooser (kind == ChooserKind::desktops);
    }
    ~UsingChooser() { WindowDialogPresenter::setShowsDesktopChooser ({}); }

    JUCE_DECLARE_NON_COPYABLE (UsingChooser)
};

#if JUCE_LINUX || JUCE_BSD
/** The environment variable naming the folder of the stand-in's answers (stand-in-zenity.sh). */
constexpr const char* standInAnswersVariable = "BRIMVATTER_CHOOSER_ANSWERS";

/** For the whole test process, made first in main: the stand-in for the desktop's chooser
    (support/stand-in-zenity.sh, copied as zenity into BRIMVATTER_STAND_IN_DESKTOP) first on
    PATH, and a fresh folder for its answers. JUCE asks `which zenity` and `which kdialog` once
    per process, at its first chooser, and keeps the answer; from here on it finds the stand-in,
    so that no test starts the desktop's real chooser, and every test finds the same answer on
    any machine. In a KDE session JUCE would start an installed kdialog before any zenity: the
    process leaves it. */
class StandInDesktop
{
public:
    StandInDesktop()
    {
        answers = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile (
                          "brimvatter-chooser-" + juce::String::toHexString (juce::Random().nextInt()), {}, false);
        answers.createDirectory();
        ::setenv (standInAnswersVariable, answers.getFullPathName().toRawUTF8(), 1);

        // Without PATH a program is looked for in the system's folders.
        const auto* path = std::getenv ("PATH");
        const std::string rest = path != nullptr && *path != 0 ? path : "/usr/local/bin:/usr/bin:/bin";
        ::setenv ("PATH", (std::string (BRIMVATTER_STAND_IN_DESKTOP) + ":" + rest).c_str(), 1);
        ::unsetenv ("KDE_FULL_SESSION");
    }

    ~StandInDesktop()
    {
        std::error_code ignored;
        std::filesystem::remove_all (std::filesystem::path (answers.getFullPathName().toStdString()), ignored);
    }

private:
    juce::File answers;

    JUCE_DECLARE_NON_COPYABLE (StandInDesktop)
};

/** The desktop's chooser as a test meets it where the editor shows it (UsingChooser): the
    stand-in, each start of which answers as the test last said (cancelled until it says
    anything). Made before the editor and gone after it: a start still open then is ended.
    JUCE moves the process's working folder to a chooser's start folder before it starts zenity;
    the folder is put back. */
class StandInDesktopChooser
{
public:
    /** One start of the stand-in: its process and the arguments JUCE gave it. */
    struct Call
    {
        pid_t pid = 0;
        juce::StringArray arguments;
    };

    StandInDesktopChooser()
        : answers (juce::SystemStats::getEnvironmentVariable (standInAnswersVariable, {}))
        , workingFolder (juce::File::getCurrentWorkingDirectory())
    {
        EXPECT_TRUE (answers.isDirectory()) << "the test's main puts no stand-in on PATH";
        clear();
    }

    ~StandInDesktopChooser()
    {
        for (const auto pid : seen)
        {
            if (state (pid) == State::running)
                ::kill (pid, SIGKILL);
            if (state (pid) != State::collected)
                ::waitpid (pid, nullptr, 0);
        }
        clear();
        workingFolder.setAsCurrentWorkingDirectory();
    }

    /** The next chooser prints chosen's path and exits, as zenity does when a file is chosen;
        with no file (juce::File()) it is cancelled. */
    void answer (const juce::File& chosen)
    {
        clearAnswer();
        if (chosen != juce::File())
            answers.getChildFile ("answer").replaceWithText (chosen.getFullPathName());
    }

    /** The next chooser prints nothing and exits 1, as zenity does when it is cancelled. */
    void cancel() { clearAnswer(); }

    /** The next chooser stays open until it is ended. */
    void holdOpen()
    {
        clearAnswer();
        answers.getChildFile ("hold").create();
    }

    /** The next start of the stand-in not returned before, once it has begun (pid 0: none came). */
    Call nextCall()
    {
        Call call;
        const bool came = runMessageLoopUntil (
            [&]
            {
                for (const auto& file : answers.findChildFiles (juce::File::findFiles, false, "call-*"))
                {
                    const auto pid = (pid_t) file.getFileName().fromFirstOccurrenceOf ("-", false, false).getIntValue();
                    if (seen.insert (pid).second)
                    {
                        call = { pid, juce::StringArray::fromLines (file.loadFileAsString().trimEnd()) };
                        return true;
                    }
                }
                return false;
            });
        EXPECT_TRUE (came) << "no chooser was started";
        return call;
    }

    /** Whether it is still open. */
    static bool running (const Call& call) { return state (call.pid) == State::running; }

    /** Whether it was ended by a signal, as JUCE ends a chooser that is closed unanswered. JUCE
        leaves such a process to its parent, this process: it is collected here. */
    static bool killed (const Call& call)
    {
        if (state (call.pid) != State::killed)
            return false;
        ::waitpid (call.pid, nullptr, 0);
        return true;
    }

    /** Whether it ended and JUCE has collected it, which JUCE does just before it hands the
        answer on: the editor has had the answer. */
    static bool answered (const Call& call) { return state (call.pid) == State::collected; }

private:
    enum class State
    {
        running,
        exited,    // ended by itself, not collected yet
        killed,    // ended by a signal, not collected yet
        collected, // no longer a child of this process
    };

    static State state (pid_t pid)
    {
        siginfo_t info {};
        if (::waitid (P_PID, (id_t) pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0)
            return State::collected; // ECHILD
        if (info.si_pid == 0)
            return State::running;
        return info.si_code == CLD_EXITED ? State::exited : State::killed;
    }

    void clearAnswer() const
    {
        answers.getChildFile ("answer").deleteFile();
        answers.getChildFile ("hold").deleteFile();
    }

    void clear() const
    {
        clearAnswer();
        for (const auto& file : answers.findChildFiles (juce::File::findFiles, false, "*call-*"))
            file.deleteFile();
    }

    juce::File answers, workingFolder;
    std::set<pid_t> seen;

    JUCE_DECLARE_NON_COPYABLE (StandInDesktopChooser)
};
#endif

/** The newest file chooser window on the desktop, or nullptr. */
inline juce::FileChooserDialogBox* chooserWindowOnDesktop()
{
    juce::FileChooserDialogBox* found = nullptr;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)))
            found = box;
    return found;
}

/** The first descendant of parent of type T, or nullptr. */
template <typename T>
T* descendantOfType (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* typed = dynamic_cast<T*> (child))
            return typed;
        if (auto* deeper = descendantOfType<T> (*child))
            return deeper;
    }
    return nullptr;
}

/** The window's button with this text ("Open", "Cancel"), or nullptr. */
inline juce::TextButton* chooserButton (juce::FileChooserDialogBox& window, const juce::String& text)
{
    for (auto* child : window.getContentComponent()->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child);
            button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}

/** The listing of the folder the browser shows, once its background thread has read it all and
    the list has taken it. */
inline juce::DirectoryContentsList& loadedListing (juce::FileBrowserComponent& browser)
{
    auto& list = browser.getDisplayComponent()->directoryContentsList;
    EXPECT_TRUE (runMessageLoopUntil ([&list] { return ! list.isStillLoading(); })) << "the folder never loads";
    deliverPostedMessages(); // the list's change message reaches the rows
    return list;
}

/** The names of the listed entries, as the list holds them. */
inline juce::StringArray listedNames (const juce::DirectoryContentsList& list)
{
    juce::StringArray names;
    for (int i = 0; i < list.getNumFiles(); ++i)
        names.add (list.getFile (i).getFileName());
    names.sort (false);
    return names;
}

/** A folder that may hold names which are not UTF-8, made and removed without JUCE's own
    listing. */
struct RawNamedFolder
{
    explicit RawNamedFolder (const juce::File& where)
        : folder (where)
    {
        folder.createDirectory();
    }

    ~RawNamedFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all (std::filesystem::path (folder.getFullPathName().toStdString()), ignored);
    }

    /** An empty file named by these bytes. */
    void file (const std::string& name) const
    {
        if (auto* f = std::fopen ((folder.getFullPathName().toStdString() + "/" + name).c_str(), "w"))
            std::fclose (f);
    }

    juce::File folder;
};
} // namespace editortest
