#pragma once

#include <juce_core/juce_core.h>

/** The preset store's own reads and writes of whole files.

    A read opens nothing but a regular file, and never waits: a FIFO, a device or a socket that
    carries a preset's name is unreadable at once. A write is judged by what reads back, since
    JUCE's output stream reports neither a short write nor a failed flush.
*/
namespace PresetFileIO
{
    /** Reads the whole file into `bytes` when it is a regular file (a link to one counts) of at
        most `maxBytes`; false, with `bytes` unspecified, otherwise. */
    bool readRegularFile (const juce::File& file, juce::MemoryBlock& bytes, juce::int64 maxBytes);

    enum class WriteResult
    {
        written,
        notOpened,    // the file could not be created or opened
        notWritten    // it was opened, but what reads back is not what was written
    };

    /** Creates the file (or appends to an empty one) with exactly these bytes, closes it and reads
        it back. `written` only when the file now holds the bytes and nothing else. */
    WriteResult writeWholeFile (const juce::File& file, const void* data, size_t numBytes);

    /** What tells a file from one that later takes its place under the same name: a save renames
        a whole new file over the old one, and a rename moves another onto it, both keeping the
        path. Where the system gives them: the device and the file number, with the size and the
        times of the last change of contents and of the entry in nanoseconds; elsewhere the size
        and the times of creation and of the last change. `known` is false for no file. */
    struct FileIdentity
    {
        bool known = false;
        juce::uint64 device = 0, fileNumber = 0;
        juce::int64 size = 0, modifiedNs = 0, changedNs = 0;

        bool operator== (const FileIdentity& other) const noexcept;
        bool operator!= (const FileIdentity& other) const noexcept  { return ! operator== (other); }
    };

    /** The identity of the file (a link is followed), unknown when there is none. */
    FileIdentity identityOf (const juce::File& file);

    enum class RemoveResult
    {
        removed,
        changed,   // the file at that path is no longer the one expected: it stays
        failed     // the file system kept it
    };

    /** Removes the file only while it is still the one `expected` describes, checked at the last
        moment before the removal. */
    RemoveResult removeIfUnchanged (const juce::File& file, const FileIdentity& expected);

    /** How the name of a save's temporary file ends: never ".qel", so that it is never a preset. */
    inline constexpr const char* temporaryFileSuffix = ".tmp";

    /** A fresh name for a temporary file in the target's folder: hidden, short whatever the
        target's name (".qelsave-1a2b3c4d.tmp"), so that any name that fits as a file leaves room
        for it, and ending in temporaryFileSuffix, so that no listing takes it for a preset. */
    juce::File temporaryFileBeside (const juce::File& target);

    /** A save's temporary file, in the form written now or the one earlier versions wrote
        (".Kick.qel.1a2b3c4d.tmp"), that nothing has written to for over a minute: a save that died
        half way left it. A save under way, in this instance or another, writes its temporary file
        as it creates it and renames it moments later. */
    bool isStaleTemporaryFile (const juce::File& file);
}
