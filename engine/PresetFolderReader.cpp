/*
 * Lists a preset folder's entries with their kind and link status, and stamps folders so that
 * changes can be detected. On Linux it uses readdir and stat directly, calling stat only where
 * readdir leaves the type open; elsewhere it uses JUCE's file and iterator calls. Each file-system
 * call bumps a shared counter in calls(). nowNs and hasSettled compare a stamp's modification time
 * with the present on the same clock.
 */
#include "engine/PresetFolderReader.h"

#include "engine/PresetFileIO.h"

#if JUCE_LINUX
 #include <dirent.h>
 #include <sys/stat.h>
 #include <time.h>
#endif

namespace
{
   #if JUCE_LINUX
    juce::int64 nanoseconds (const timespec& t)
    {
        return (juce::int64) t.tv_sec * 1'000'000'000LL + (juce::int64) t.tv_nsec;
    }

    /** JUCE's iterator calls an entry a folder when its mode has the folder bit, which sockets and
        block devices share. */
    bool looksLikeFolder (mode_t mode)
    {
        return (mode & S_IFDIR) != 0;
    }

    struct ScopedFolder
    {
        explicit ScopedFolder (DIR* d) : dir (d) {}
        ~ScopedFolder() { if (dir != nullptr) ::closedir (dir); }
        ScopedFolder (const ScopedFolder&) = delete;
        ScopedFolder& operator= (const ScopedFolder&) = delete;
        DIR* dir;
    };
   #endif
}

PresetFolderReader::Calls& PresetFolderReader::calls()
{
    // A function-local static, made on first use; every caller in the process adds to the same
    // counts.
    static Calls counted;
    return counted;
}

bool PresetFolderReader::stampFolder (const juce::File& folder, Stamp& stamp)
{
    ++calls().folderStamps;
    stamp = {};

   #if JUCE_LINUX
    struct stat info {};

    if (::stat (folder.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
        return false;

    stamp.device = (juce::uint64) info.st_dev;
    stamp.inode = (juce::uint64) info.st_ino;
    stamp.size = (juce::int64) info.st_size;
    stamp.modifiedNs = nanoseconds (info.st_mtim);
    stamp.changedNs = nanoseconds (info.st_ctim);
    return true;
   #else
    if (! folder.isDirectory())
        return false;

    // Outside Linux no device or inode is read, and the change time copies the modification time.
    stamp.size = folder.getSize();
    stamp.modifiedNs = folder.getLastModificationTime().toMilliseconds() * 1'000'000LL;
    stamp.changedNs = stamp.modifiedNs;
    return true;
   #endif
}

bool PresetFolderReader::readFolder (const juce::File& folder, std::vector<Entry>& entries)
{
    ++calls().folderReads;
    entries.clear();

   #if JUCE_LINUX
    const auto path = folder.getFullPathName();
    const ScopedFolder opened (::opendir (path.toRawUTF8()));

    if (opened.dir == nullptr)
        return false;

    const auto prefix = juce::File::addTrailingSeparator (path);

    while (const auto* found = ::readdir (opened.dir))
    {
        const auto name = juce::String (juce::CharPointer_UTF8 (found->d_name));

        if (name.containsOnly ("."))
            continue;

        Entry entry { name, EntryKind::file, found->d_type == DT_LNK };

        if (found->d_type == DT_DIR)
        {
            entry.kind = EntryKind::folder;
        }
        else if (found->d_type == DT_REG || found->d_type == DT_FIFO || found->d_type == DT_CHR)
        {
            // FIFOs and character devices are listed as files straight from readdir, with no stat
            // call.
            entry.kind = EntryKind::file;
        }
        else
        {
            // A link, or a file system that does not tell the type: ask, following the link.
            ++calls().entryChecks;
            struct stat info {};

            if (found->d_type == DT_UNKNOWN)
            {
                struct stat own {};
                entry.isLink = ::lstat ((prefix + name).toRawUTF8(), &own) == 0 && S_ISLNK (own.st_mode);
            }

            // stat follows a link; when it fails, as for a link whose target is gone or an entry
            // removed since, the entry is listed as missingFile.
            if (::stat ((prefix + name).toRawUTF8(), &info) != 0)
                entry.kind = EntryKind::missingFile;
            else
                entry.kind = looksLikeFolder (info.st_mode) ? EntryKind::folder : EntryKind::file;
        }

        entries.push_back (std::move (entry));
    }

    return true;
   #else
    if (! folder.isDirectory())
        return false;

    for (const auto& child : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
    {
        const auto& file = child.getFile();
        const auto isLink = file.isSymbolicLink();
        auto kind = child.isDirectory() ? EntryKind::folder : EntryKind::file;

        // Here only a link whose target does not exist is missing; any other entry keeps the kind
        // the iterator gave.
        if (kind == EntryKind::file && isLink && ! file.exists())
            kind = EntryKind::missingFile;

        entries.push_back ({ file.getFileName(), kind, isLink });
    }

    return true;
   #endif
}

bool PresetFolderReader::existsAsFile (const juce::File& file)
{
    ++calls().entryChecks;
    return file.existsAsFile();
}

bool PresetFolderReader::isStaleTemporaryFile (const juce::File& file)
{
    // The name is checked first, so only entries ending in the temporary suffix cost a counted
    // check.
    if (! file.getFileName().endsWith (PresetFileIO::temporaryFileSuffix))
        return false;

    ++calls().entryChecks;
    return PresetFileIO::isStaleTemporaryFile (file);
}

juce::int64 PresetFolderReader::nowNs()
{
   #if JUCE_LINUX
    timespec now {};
    ::clock_gettime (CLOCK_REALTIME, &now);
    return nanoseconds (now);
   #else
    return juce::Time::currentTimeMillis() * 1'000'000LL;
   #endif
}

bool PresetFolderReader::hasSettled (const Stamp& stamp, juce::int64 now)
{
    // Adding, removing or renaming an entry sets the folder's modification time to the present
    // tick: one older than a tick ago, with a margin, cannot be left as it is by the next change.
    return stamp.modifiedNs < now - settlingNs;
}
