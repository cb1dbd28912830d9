#include "engine/PresetFolderWatch.h"

#if JUCE_LINUX
 #include <cerrno>
 #include <cstring>
 #include <sys/inotify.h>
 #include <unistd.h>
#endif

std::shared_ptr<PresetFolderWatch> PresetFolderWatch::shared()
{
    static std::mutex creation;
    static std::weak_ptr<PresetFolderWatch> current;

    const std::lock_guard<std::mutex> guard (creation);
    auto watch = current.lock();

    if (watch == nullptr)
    {
        watch = std::shared_ptr<PresetFolderWatch> (new PresetFolderWatch());
        current = watch;
    }

    return watch;
}

PresetFolderWatch::PresetFolderWatch()
{
   #if JUCE_LINUX
    descriptor = ::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
   #endif
}

PresetFolderWatch::~PresetFolderWatch()
{
   #if JUCE_LINUX
    if (descriptor >= 0)
        ::close (descriptor);
   #endif
}

int PresetFolderWatch::watch (const juce::File& folder)
{
    const std::lock_guard<std::mutex> guard (lock);

   #if JUCE_LINUX
    if (descriptor < 0)
        return -1;

    // A folder already watched, under this path or another, gives its watch again.
    constexpr auto entryChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB
                                | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

    const auto watched = ::inotify_add_watch (descriptor, folder.getFullPathName().toRawUTF8(), entryChanges);

    if (watched >= 0)
        ++holdsOf[watched];

    return watched;
   #else
    juce::ignoreUnused (folder);
    return -1;
   #endif
}

void PresetFolderWatch::release (const std::vector<int>& holds)
{
    const std::lock_guard<std::mutex> guard (lock);

    for (const auto watched : holds)
    {
        const auto held = holdsOf.find (watched);

        // The kernel drops the watch of a folder that was deleted, and says so (changeCount).
        if (held == holdsOf.end())
            continue;

        if (--held->second > 0)
            continue;

        holdsOf.erase (held);

       #if JUCE_LINUX
        if (descriptor >= 0)
            (void) ::inotify_rm_watch (descriptor, watched);
       #endif
    }
}

juce::int64 PresetFolderWatch::changeCount()
{
    const std::lock_guard<std::mutex> guard (lock);

   #if JUCE_LINUX
    if (descriptor < 0)
        return -1;

    // Only whether anything came matters, not what: the queue is emptied, and an overflowing
    // queue has come too. A watch's end (IN_IGNORED) changes no folder's entries: the kernel sends
    // it for a watch removed here, and for a folder deleted, whose parent notes the deletion.
    alignas (inotify_event) char notes[4096];
    auto anything = false;

    for (;;)
    {
        const auto got = ::read (descriptor, notes, sizeof (notes));

        if (got > 0)
        {
            for (ssize_t at = 0; at + (ssize_t) sizeof (inotify_event) <= got;)
            {
                inotify_event note;
                std::memcpy (&note, notes + at, sizeof (note));
                at += (ssize_t) (sizeof (inotify_event) + note.len);

                if ((note.mask & IN_IGNORED) != 0)
                    holdsOf.erase (note.wd);
                else
                    anything = true;
            }

            continue;
        }

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0 && errno != EAGAIN)
        {
            // The notes can no longer be read: tell nothing from now on.
            ::close (descriptor);
            descriptor = -1;
            holdsOf.clear();
            return -1;
        }

        break;
    }

    if (anything)
        ++count;

    return count;
   #else
    return -1;
   #endif
}
