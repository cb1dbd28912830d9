#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

/** Whether the entries of the watched folders may have changed: the kernel's notes of entries
    added, removed, renamed or changed in their attributes (inotify, on Linux).

    One per process, shared by every listing: a user has few notification instances (128 by
    default), and a session may hold many plug-in instances. Where the system keeps no such notes,
    or they run short (its limit of watches), it tells nothing, and a listing takes the folders'
    stamps instead. It hears of changes made on this machine only; a network folder changed from
    another machine shows when a listing next takes the stamps. Any thread.

    Watches count against a limit that every program of the user shares, so each is held only as
    long as a listing holds its folder: every call of watch() is one hold, and a listing lets go of
    the holds of its last walk once the next walk has taken its own (release()). A watch that no
    listing holds any longer is removed, and a folder that has left the store (moved out, or gone)
    is watched no more after the next walk.
*/
class PresetFolderWatch
{
public:
    static std::shared_ptr<PresetFolderWatch> shared();

    ~PresetFolderWatch();

    /** A hold on a watch of the folder's entries (one per folder, whichever path leads to it); -1
        when it cannot watch it (no folder there, no notes on this system, or their limit reached). */
    int watch (const juce::File& folder);

    /** Lets go of holds that watch() gave, one per element; a watch that nobody holds goes. */
    void release (const std::vector<int>& holds);

    /** A count that moves on whenever an entry of a watched folder may have changed since the last
        call; -1 when the watch can tell nothing. */
    juce::int64 changeCount();

private:
    PresetFolderWatch();

    std::mutex lock;
    int descriptor = -1;
    juce::int64 count = 0;
    std::unordered_map<int, int> holdsOf;   // watch descriptor -> holds

    JUCE_DECLARE_NON_COPYABLE (PresetFolderWatch)
};
