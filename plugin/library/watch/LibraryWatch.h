// Keeps the process's preset lists current while no editor does: a thread
// that, four times a second, reads the library again when another process
// changed it or a MIDI program change found the lists older than the folders
// (PresetTree::pollForChanges). A program change on the audio thread takes no
// lock of the library and waits while the lists are out of date; it asks
// for them to be read at once (requestRead), and with the lists read again
// the next processing call loads the preset they now name, whether or not
// the host ever calls the plug-in's idle.
//
// It reads only while an instance is switched on (resumed: MIDI reaches an
// instance only then) and no editor of the process has idled lately. An
// editor that idles polls the library itself on the UI thread, and the lists
// are left to it, so that a pick from its menus meets the lists the menus
// were built from; it polls at its next idle when a read was asked for
// (takeReadRequest).
//
// Threads: a Member is made and destroyed on the thread that creates and
// deletes its instance (the first starts the thread, the last stops it);
// setActive and requestRead on any thread, the audio thread included (some
// hosts resume there): they neither lock nor allocate. editorIdled and
// takeReadRequest on the editor's thread.
#pragma once

#include <atomic>

namespace tarn {

class LibraryWatch
{
public:
    // How often the thread looks.
    static constexpr int kIntervalMilliseconds = 250;
    // How long after an editor's idle the lists stay left to the editor.
    static constexpr int kEditorQuietMilliseconds = 1000;

    // One plug-in instance's part in the watch.
    class Member
    {
    public:
        Member();
        ~Member();
        Member(const Member&) = delete;
        Member& operator=(const Member&) = delete;

        // The instance was switched on (resumed) or off (suspended).
        void setActive(bool active);

    private:
        std::atomic<bool> active{false};
    };

    // An editor of the process idled: it polls the library itself.
    static void editorIdled();
    // Something waits for the lists to be read again: the watch reads at
    // once, or the next editor idle does while an editor idles.
    static void requestRead();
    // Whether a read was asked for since the last call (which clears it).
    static bool takeReadRequest();
};

} // namespace tarn
