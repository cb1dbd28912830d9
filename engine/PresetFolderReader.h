#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

/** The file-system reads of the preset listing: a folder's change stamp, and its entries.

    A folder's stamp changes whenever an entry is added to it, removed from it or renamed in it,
    and when the folder itself is replaced; a save, which renames its temporary file over the
    target, changes it too. On Linux the stamp is the folder's device, inode, size and its
    modification and change times in nanoseconds; elsewhere JUCE's modification time and size.

    Every call counts itself, so that what a listing costs can be told by its calls.
*/
namespace PresetFolderReader
{
    struct Stamp
    {
        juce::uint64 device = 0, inode = 0;
        juce::int64 size = 0;
        juce::int64 modifiedNs = 0, changedNs = 0;

        bool operator== (const Stamp& other) const noexcept
        {
            return device == other.device && inode == other.inode && size == other.size
                && modifiedNs == other.modifiedNs && changedNs == other.changedNs;
        }

        bool operator!= (const Stamp& other) const noexcept  { return ! operator== (other); }
    };

    /** What a folder's entry is, as JUCE's directory iterator judges it (it follows links). */
    enum class EntryKind
    {
        folder,       // a folder, or what JUCE takes for one (a socket, a block device)
        file,         // anything else that exists
        missingFile   // a link that leads nowhere: iterated as a file, yet no file exists there
    };

    struct Entry
    {
        juce::String name;
        EntryKind kind = EntryKind::file;
        bool isLink = false;

        bool operator== (const Entry& other) const noexcept
        {
            return kind == other.kind && isLink == other.isLink && name == other.name;
        }
    };

    /** The folder's stamp, following links; false when there is no folder there. */
    bool stampFolder (const juce::File& folder, Stamp& stamp);

    /** The folder's entries in the order the system gives them, "." and ".." left out; false when
        it cannot be read. */
    bool readFolder (const juce::File& folder, std::vector<Entry>& entries);

    /** File::existsAsFile, counted. */
    bool existsAsFile (const juce::File& file);

    /** PresetFileIO::isStaleTemporaryFile, counted where it asks the file system. */
    bool isStaleTemporaryFile (const juce::File& file);

    /** Now, on the clock of the stamps, in nanoseconds. */
    juce::int64 nowNs();

    /** How long after its last modification a folder's stamp is trusted to change with the next
        change. Stamps tick coarsely (a few milliseconds on Linux, two seconds on FAT) and a network
        server's clock may be a little off: two changes within one tick leave one stamp, so a
        folder read so soon after a change is read again next time. */
    inline constexpr juce::int64 settlingNs = 3'000'000'000LL;

    /** True when a folder read now, with this stamp, need not be read again while the stamp stays:
        its modification time is older than settlingNs. */
    bool hasSettled (const Stamp& stamp, juce::int64 now);

    /** The calls made, since the process started, by kind. */
    struct Calls
    {
        std::atomic<juce::int64> folderStamps { 0 }, folderReads { 0 }, entryChecks { 0 };
    };

    Calls& calls();
}
