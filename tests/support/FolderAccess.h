#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

namespace testing_support
{
    /** Counts the opens and reads of the watched folders, and of the files in them, by any code of
        this process or another, through the kernel's own notifications: a directory listing opens
        and reads its folder, a stat of a file or a folder does neither. */
    struct FolderAccess
    {
        explicit FolderAccess (const juce::Array<juce::File>& folders)
            : descriptor (::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC))
        {
            EXPECT_GE (descriptor, 0);

            for (const auto& folder : folders)
                EXPECT_GE (::inotify_add_watch (descriptor, folder.getFullPathName().toRawUTF8(), IN_OPEN | IN_ACCESS), 0)
                    << folder.getFullPathName();
        }

        ~FolderAccess()
        {
            if (descriptor >= 0)
                ::close (descriptor);
        }

        FolderAccess (const FolderAccess&) = delete;
        FolderAccess& operator= (const FolderAccess&) = delete;

        struct Seen
        {
            int ofFolders = 0;              // opens and reads of a watched folder itself
            int ofFiles = 0;                // of the files in them
            juce::StringArray files;        // the names of those files, each once
        };

        /** What was opened or read since the last call. A lost notification counts as a million
            of each, so that nothing passes unseen. */
        Seen take()
        {
            Seen seen;
            alignas (inotify_event) char buffer[65536];

            for (;;)
            {
                const auto got = ::read (descriptor, buffer, sizeof (buffer));

                if (got <= 0)
                    return seen;

                for (ssize_t at = 0; at < got;)
                {
                    const auto* event = reinterpret_cast<const inotify_event*> (buffer + at);

                    if ((event->mask & IN_Q_OVERFLOW) != 0)
                    {
                        seen.ofFolders += 1000000;
                        seen.ofFiles += 1000000;
                    }
                    else if (event->len == 0)
                    {
                        ++seen.ofFolders;
                    }
                    else
                    {
                        ++seen.ofFiles;
                        seen.files.addIfNotAlreadyThere (juce::String (juce::CharPointer_UTF8 (event->name)));
                    }

                    at += (ssize_t) sizeof (inotify_event) + (ssize_t) event->len;
                }
            }
        }

        int descriptor;
    };
}
