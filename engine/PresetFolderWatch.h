#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>

/** Whether the entries of the watched folders may have changed: the kernel's notes of entries
    added, removed, renamed or changed in their attributes (inotify, on Linux).

    One per process, shared by every listing: a user has few notification instances (128 by
    default), and a session may hold many plug-in instances. Where the system keeps no such notes,
    or they run short (its limit of watches), it tells nothing, and a listing takes the folders'
    stamps instead. It hears of changes made on this machine only; a network folder changed from
    another machine shows when a listing next takes the stamps. Any thread.
*/
class PresetFolderWatch
{
public:
    static std::shared_ptr<PresetFolderWatch> shared();

    ~PresetFolderWatch();

    /** Watches the folder's entries from now on; false when it cannot (no folder there, no notes
        on this system, or their limit reached). */
    bool watch (const juce::File& folder);

    /** A count that moves on whenever an entry of a watched folder may have changed since the last
        call; -1 when the watch can tell nothing. */
    juce::int64 changeCount();

private:
    PresetFolderWatch();

    std::mutex lock;
    int descriptor = -1;
    juce::int64 count = 0;

    JUCE_DECLARE_NON_COPYABLE (PresetFolderWatch)
};
