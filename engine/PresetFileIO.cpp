/*
 * Reads and writes whole preset files and handles a save's temporary files. writeWholeFile checks
 * its write by reading back through readRegularFile, which on POSIX opens without blocking and
 * judges the opened descriptor, not the name. identityOf records a file so that removeIfUnchanged
 * can compare again just before deleting. temporaryFileBeside makes names that
 * isStaleTemporaryFile later recognises, along with the older pattern.
 */
#include "engine/PresetFileIO.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

#include <cstring>

namespace
{
    const char* const temporaryPrefix = ".qelsave-";
    const char* const presetExtension = ".qel";

    // Accepts one to eight lowercase hex digits, the form JUCE's toHexString gives for a 32-bit
    // int, e.g. "1a2b3c4d" or "ff"; uppercase or a ninth digit fails.
    bool isLowerHex (const juce::String& text)
    {
        return text.isNotEmpty() && text.length() <= 8 && text.containsOnly ("0123456789abcdef");
    }

    /** ".qelsave-1a2b3c4d.tmp", as saves write it now. */
    bool hasTemporaryName (const juce::String& stem)
    {
        return stem.startsWith (temporaryPrefix) && isLowerHex (stem.substring ((int) std::strlen (temporaryPrefix)));
    }

    /** ".Kick.qel.1a2b3c4d.tmp", as earlier versions wrote it. */
    bool hasEarlierTemporaryName (const juce::String& stem)
    {
        // For the stem ".Kick.qel.1a2b3c4d", the last dot splits off "1a2b3c4d" as the hex part
        // and leaves ".Kick.qel", which must end with ".qel" in any case; the leading dot is also
        // required.
        const auto dot = stem.lastIndexOfChar ('.');
        return stem.startsWithChar ('.') && dot > 0 && isLowerHex (stem.substring (dot + 1))
            && stem.substring (0, dot).endsWithIgnoreCase (presetExtension);
    }

   #if ! JUCE_WINDOWS
    struct ScopedDescriptor
    {
        explicit ScopedDescriptor (int d) : fd (d) {}
        ~ScopedDescriptor() { if (fd >= 0) ::close (fd); }
        ScopedDescriptor (const ScopedDescriptor&) = delete;
        ScopedDescriptor& operator= (const ScopedDescriptor&) = delete;
        int fd;
    };
   #endif
}

bool PresetFileIO::readRegularFile (const juce::File& file, juce::MemoryBlock& bytes, juce::int64 maxBytes)
{
    bytes.reset();

    if (file == juce::File())
        return false;

   #if JUCE_WINDOWS
    // No FIFO or device can carry a file name here that JUCE would open as a file.
    return file.existsAsFile() && file.getSize() <= maxBytes && file.loadFileAsData (bytes);
   #else
    // Opened without waiting, then judged by what was opened: a FIFO with no writer would block a
    // plain open, and a name checked first could be swapped for one in between.
    const ScopedDescriptor descriptor (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));

    if (descriptor.fd < 0)
        return false;

    struct stat info {};

    // fstat on the open descriptor checks the very file that will be read, and a size over the
    // limit is refused before any byte is read.
    if (::fstat (descriptor.fd, &info) != 0 || ! S_ISREG (info.st_mode) || (juce::int64) info.st_size > maxBytes)
        return false;

    // The size is read again as the file is read: it may grow or shrink meanwhile.
    char chunk[16384];

    for (;;)
    {
        const auto got = ::read (descriptor.fd, chunk, sizeof (chunk));

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
            return false;

        if (got == 0)
            return true;

        // With maxBytes 20000, for example, a second chunk of 16384 after a first one makes 32768
        // and fails, even though fstat reported a smaller size.
        if ((juce::int64) bytes.getSize() + got > maxBytes)
            return false;

        bytes.append (chunk, (size_t) got);
    }
   #endif
}

PresetFileIO::WriteResult PresetFileIO::writeWholeFile (const juce::File& file, const void* data, size_t numBytes)
{
    {
        // The inner scope destroys the stream, closing the file, before it is read back.
        juce::FileOutputStream stream (file, 32768);

        // JUCE's stream appends, so a nonzero starting position means the file already held bytes;
        // that counts as not opened rather than being added to.
        if (stream.failedToOpen() || stream.getPosition() != 0)
            return WriteResult::notOpened;

        // The stream's own results are kept, though what decides is what reads back below.
        const auto wrote = stream.write (data, numBytes);
        stream.flush();

        if (! wrote || stream.getStatus().failed())
            return WriteResult::notWritten;
    }

    juce::MemoryBlock readBack;

    // Read back with the limit set to numBytes, so any byte beyond what was written fails the
    // read; memcmp is skipped for zero bytes, so no pointer is compared for an empty write.
    if (! readRegularFile (file, readBack, (juce::int64) numBytes)
          || readBack.getSize() != numBytes
          || (numBytes > 0 && std::memcmp (readBack.getData(), data, numBytes) != 0))
        return WriteResult::notWritten;

    return WriteResult::written;
}

bool PresetFileIO::FileIdentity::operator== (const FileIdentity& other) const noexcept
{
    return known == other.known && device == other.device && fileNumber == other.fileNumber
        && size == other.size && modifiedNs == other.modifiedNs && changedNs == other.changedNs;
}

PresetFileIO::FileIdentity PresetFileIO::identityOf (const juce::File& file)
{
    FileIdentity identity;

    if (file == juce::File())
        return identity;

   #if JUCE_WINDOWS
    if (! file.existsAsFile())
        return identity;

    // Windows gives no file number here, so identity rests on size, modification time and creation
    // time, each in milliseconds scaled to nanoseconds; device and fileNumber stay zero.
    identity.known = true;
    identity.size = file.getSize();
    identity.modifiedNs = file.getLastModificationTime().toMilliseconds() * 1000000;
    identity.changedNs = file.getCreationTime().toMilliseconds() * 1000000;
   #else
    struct stat info {};

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return identity;

    constexpr juce::int64 nsPerSecond = 1000000000;
    identity.known = true;
    identity.device = (juce::uint64) info.st_dev;
    identity.fileNumber = (juce::uint64) info.st_ino;
    identity.size = (juce::int64) info.st_size;
   #if JUCE_MAC || JUCE_IOS
    const auto& modified = info.st_mtimespec;
    const auto& changed = info.st_ctimespec;
   #else
    const auto& modified = info.st_mtim;
    const auto& changed = info.st_ctim;
   #endif
    identity.modifiedNs = (juce::int64) modified.tv_sec * nsPerSecond + modified.tv_nsec;
    identity.changedNs = (juce::int64) changed.tv_sec * nsPerSecond + changed.tv_nsec;
   #endif

    return identity;
}

PresetFileIO::RemoveResult PresetFileIO::removeIfUnchanged (const juce::File& file, const FileIdentity& expected)
{
    // Read again just before the removal: what was checked earlier may have been replaced since.
    if (! expected.known || identityOf (file) != expected)
        return RemoveResult::changed;

    return file.deleteFile() && ! file.exists() ? RemoveResult::removed : RemoveResult::failed;
}

juce::File PresetFileIO::temporaryFileBeside (const juce::File& target)
{
    const auto folder = target.getParentDirectory();
    juce::File candidate;

    // The first attempt always draws a name; later ones draw again only while the last drawn name
    // exists, up to 100 draws in all.
    for (int attempt = 0; attempt < 100 && (attempt == 0 || candidate.exists()); ++attempt)
        candidate = folder.getChildFile (temporaryPrefix
                                         + juce::String::toHexString (juce::Random::getSystemRandom().nextInt())
                                         + temporaryFileSuffix);

    return candidate;
}

bool PresetFileIO::isStaleTemporaryFile (const juce::File& file)
{
    const auto name = file.getFileName();

    if (! name.endsWith (temporaryFileSuffix))
        return false;

    const auto stem = name.dropLastCharacters ((int) std::strlen (temporaryFileSuffix));

    if (! hasTemporaryName (stem) && ! hasEarlierTemporaryName (stem))
        return false;

    // A file last written more than one minute ago counts as stale; one written within the minute
    // may belong to a save still under way.
    return juce::Time::getCurrentTime() - file.getLastModificationTime() > juce::RelativeTime::minutes (1);
}
