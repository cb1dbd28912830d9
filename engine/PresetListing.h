#pragma once

#include "engine/PresetFolderReader.h"
#include "engine/PresetFolderWatch.h"
#include "engine/PresetLibrary.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

/** Every preset file below a root under its listed name, kept between calls and read again only
    where a folder changed.

    A walk takes every folder's stamp (PresetFolderReader), one call per folder. A folder whose
    stamp is the one it was read with, and was already settled then, keeps its entries; any other is
    read again. So a save, a delete or a rename by anyone, in this process or another, shows at the
    next walk, two changes within one tick of the stamps' clock included. A folder holding a link
    is read again every time, since what a link leads to changes without the folder's stamp.

    Between walks the kernel's notes of changes stand in for the stamps (PresetFolderWatch): while
    they report no change in any folder, a call within walkIntervalNs of the last walk keeps the
    list as it is and touches no folder. The listing holds a watch on each folder of its last walk,
    and on no other. So holding the step key over a large library costs a walk
    a second. Without the notes, or with a link in the store, every call walks.

    The folders are walked as JUCE's recursive directory iterator walks them with
    FollowSymlinks::noCycles, and the names are judged against the files the walk found, without
    asking the file system file by file. Any thread; calls are serialised.
*/
class PresetListing
{
public:
    using FileExists = std::function<bool (const juce::File&)>;

    /** The name the listing gives a preset file, judging which files exist by `exists`; empty when
        the file is not to be listed. */
    using NameOf = std::function<juce::String (const juce::File&, const FileExists&)>;

    /** Nanoseconds on a clock that only moves forward, whatever is done to the wall clock. */
    using MonotonicClock = std::function<juce::int64()>;

    /** With no clock given, the system's steady clock. */
    PresetListing (const juce::File& root, NameOf nameOf, MonotonicClock clock = {});
    ~PresetListing();

    struct Presets
    {
        /** The listed names, sorted ignoring letter case. */
        std::shared_ptr<const juce::StringArray> names;

        /** The same as a preset list (PresetLibrary::makePresetList); the same object for as long
            as nothing in the store changed. */
        std::shared_ptr<const std::vector<PresetEntry>> list;
    };

    /** The presets as the store holds them now. On the way, deletes the temporary files of saves
        that died half way (PresetFileIO::isStaleTemporaryFile). */
    Presets read();

    /** How long after a walk the kernel's notes alone may tell that nothing changed, on the
        monotonic clock. Changes on a network folder made from another machine, which send no notes
        here, show at the next walk. */
    static constexpr juce::int64 walkIntervalNs = 1'000'000'000LL;

private:
    struct StringHash
    {
        size_t operator() (const juce::String& s) const noexcept  { return (size_t) s.hashCode64(); }
    };

    struct Folder
    {
        juce::String path;
        PresetFolderReader::Stamp stamp;
        bool wasRead = false, settled = false, hasLinks = false, namesStale = true, visited = false;
        std::vector<PresetFolderReader::Entry> entries;
        std::vector<size_t> subfolders;   // the indices of the entries that are folders
        std::unordered_set<juce::String, StringHash> existingFiles;
        juce::StringArray names;
        juce::Array<juce::File> temporaryFiles;
    };

    using KnownFolders = std::unordered_set<juce::String, StringHash>;

    void visit (const juce::File& folder, KnownFolders& knownFolders, std::vector<juce::String>& order, juce::int64 now);
    void takeEntries (Folder& folder, std::vector<PresetFolderReader::Entry> entries);
    void nameFiles (Folder& folder);
    bool knownToExist (const juce::File& file) const;

    juce::File root;
    NameOf nameOf;

    std::mutex lock;
    std::unordered_map<juce::String, Folder, StringHash> folders;   // keyed by keyOf the folder's full path
    bool changed = true;
    Presets presets;

    std::shared_ptr<PresetFolderWatch> watch { PresetFolderWatch::shared() };
    std::vector<int> heldWatches, walkWatches;   // the watches of the last walk, and of the one under way
    MonotonicClock monotonicNs;
    juce::int64 changeCountAtWalk = -1, lastWalkNs = 0;
    bool everyFolderWatched = false, watchCanTell = false;

    JUCE_DECLARE_NON_COPYABLE (PresetListing)
};
