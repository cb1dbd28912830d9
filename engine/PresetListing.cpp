#include "engine/PresetListing.h"

#include "engine/PresetFileIO.h"

#include <chrono>

namespace
{
    using PresetFolderReader::EntryKind;

    const char* const presetExtension = ".qel";

    /** The text a path is looked up by: itself where the file system tells letter cases apart. */
    juce::String keyOf (const juce::String& text)
    {
        return juce::File::areFileNamesCaseSensitive() ? text : text.toLowerCase();
    }

    /** The entry's file as JUCE's iterator names it: the folder's path, a separator, the name. */
    juce::File childFile (const juce::String& folderPath, const juce::String& name)
    {
        return juce::File::createFileWithoutCheckingPath (juce::File::addTrailingSeparator (folderPath) + name);
    }

    bool isIteratedAsFile (const PresetFolderReader::Entry& entry)
    {
        return entry.kind != EntryKind::folder;
    }
}

PresetListing::PresetListing (const juce::File& folder, NameOf name, MonotonicClock clock)
    : root (folder), nameOf (std::move (name)), monotonicNs (std::move (clock))
{
    if (monotonicNs == nullptr)
        monotonicNs = []
        {
            return (juce::int64) std::chrono::duration_cast<std::chrono::nanoseconds> (
                                     std::chrono::steady_clock::now().time_since_epoch()).count();
        };

    presets.names = std::make_shared<const juce::StringArray>();
    presets.list = std::make_shared<const std::vector<PresetEntry>> (PresetLibrary::makePresetList ({}));
}

PresetListing::~PresetListing()
{
    watch->release (heldWatches);
}

PresetListing::Presets PresetListing::read()
{
    const std::lock_guard<std::mutex> guard (lock);

    if (root == juce::File())
        return presets;

    // Whatever changes from here on, during the walk too, moves the count for the next call.
    const auto changeCount = watch->changeCount();
    const auto startNs = monotonicNs();

    if (watchCanTell && changeCount >= 0 && changeCount == changeCountAtWalk && startNs - lastWalkNs < walkIntervalNs)
        return presets;

    // The stamps are judged on their own clock, the wall clock of the files' times.
    const auto now = PresetFolderReader::nowNs();

    for (auto& [path, folder] : folders)
        folder.visited = false;

    KnownFolders knownFolders;
    std::vector<juce::String> order;
    everyFolderWatched = true;
    walkWatches.clear();
    visit (root, knownFolders, order, now);

    // The folders of this walk are held now: those that have left the store lose their watch.
    watch->release (heldWatches);
    std::swap (heldWatches, walkWatches);

    for (auto it = folders.begin(); it != folders.end();)
    {
        if (it->second.visited)
        {
            ++it;
        }
        else
        {
            it = folders.erase (it);
            changed = true;
        }
    }

    for (const auto& key : order)
    {
        auto& folder = folders.at (key);

        // What a save that died half way left behind goes; its folder then reads afresh next time.
        for (const auto& file : folder.temporaryFiles)
            if (PresetFolderReader::isStaleTemporaryFile (file))
                (void) file.deleteFile();

        if (folder.namesStale)
            nameFiles (folder);
    }

    // A link leads where no note comes from; a missing root or a folder left unwatched would
    // send none either.
    auto anyLinks = false;

    for (const auto& key : order)
        anyLinks = anyLinks || folders.at (key).hasLinks;

    watchCanTell = everyFolderWatched && ! order.empty() && ! anyLinks;
    changeCountAtWalk = changeCount;
    lastWalkNs = startNs;

    if (changed)
    {
        juce::StringArray names;

        for (const auto& key : order)
            names.addArray (folders.at (key).names);

        names.sort (true);
        presets.list = std::make_shared<const std::vector<PresetEntry>> (PresetLibrary::makePresetList (names));
        presets.names = std::make_shared<const juce::StringArray> (std::move (names));
        changed = false;
    }

    return presets;
}

void PresetListing::visit (const juce::File& path, KnownFolders& knownFolders, std::vector<juce::String>& order, juce::int64 now)
{
    // The iterator knows a folder once it has come to it, whether or not it can be read.
    const auto key = keyOf (path.getFullPathName());
    knownFolders.insert (key);

    // Watched before its stamp is taken, so that no change after the stamp goes unnoted.
    if (const auto watched = watch->watch (path); watched >= 0)
        walkWatches.push_back (watched);
    else
        everyFolderWatched = false;

    PresetFolderReader::Stamp stamp;

    if (! PresetFolderReader::stampFolder (path, stamp))
        return;

    // A folder reached twice (two links to one folder) is walked twice, as the iterator walks it.
    auto& folder = folders[key];
    folder.visited = true;
    folder.path = path.getFullPathName();
    order.push_back (key);

    if (! folder.wasRead || ! folder.settled || folder.hasLinks || folder.stamp != stamp)
    {
        std::vector<PresetFolderReader::Entry> entries;

        if (! PresetFolderReader::readFolder (path, entries))
            entries.clear();

        // Settled or not is judged by the stamp taken before the read: a change after it gives a
        // stamp of its own.
        folder.stamp = stamp;
        folder.settled = PresetFolderReader::hasSettled (stamp, now);

        if (! folder.wasRead || entries != folder.entries)
            takeEntries (folder, std::move (entries));

        folder.wasRead = true;
    }

    for (const auto index : folder.subfolders)
    {
        const auto& entry = folder.entries[index];
        const auto child = childFile (folder.path, entry.name);

        if (! entry.isLink || knownFolders.count (keyOf (child.getLinkedTarget().getFullPathName())) == 0)
            visit (child, knownFolders, order, now);
    }
}

void PresetListing::takeEntries (Folder& folder, std::vector<PresetFolderReader::Entry> entries)
{
    folder.entries = std::move (entries);
    folder.existingFiles.clear();
    folder.subfolders.clear();
    folder.temporaryFiles.clearQuick();
    folder.hasLinks = false;
    folder.namesStale = true;
    changed = true;

    for (size_t i = 0; i < folder.entries.size(); ++i)
    {
        const auto& entry = folder.entries[i];
        folder.hasLinks = folder.hasLinks || entry.isLink;

        if (entry.kind == EntryKind::folder)
            folder.subfolders.push_back (i);

        if (entry.kind == EntryKind::file)
            folder.existingFiles.insert (keyOf (entry.name));

        if (isIteratedAsFile (entry) && entry.name.endsWith (PresetFileIO::temporaryFileSuffix))
            folder.temporaryFiles.add (childFile (folder.path, entry.name));
    }
}

void PresetListing::nameFiles (Folder& folder)
{
    folder.names.clearQuick();
    folder.namesStale = false;

    const FileExists exists = [this] (const juce::File& file) { return knownToExist (file); };

    for (const auto& entry : folder.entries)
    {
        if (! isIteratedAsFile (entry) || ! entry.name.endsWithIgnoreCase (presetExtension))
            continue;

        if (const auto name = nameOf (childFile (folder.path, entry.name), exists); name.isNotEmpty())
            folder.names.add (name);
    }
}

bool PresetListing::knownToExist (const juce::File& file) const
{
    const auto found = folders.find (keyOf (file.getParentDirectory().getFullPathName()));

    if (found != folders.end() && found->second.wasRead)
        return found->second.existingFiles.count (keyOf (file.getFileName())) > 0;

    // Outside the folders walked: ask the file system itself.
    return PresetFolderReader::existsAsFile (file);
}
