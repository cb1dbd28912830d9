#include "engine/PresetFolderWatch.h"

#if JUCE_LINUX
 #include <cerrno>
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

bool PresetFolderWatch::watch (const juce::File& folder)
{
    const std::lock_guard<std::mutex> guard (lock);

   #if JUCE_LINUX
    // Watching a folder already watched only confirms its watch.
    constexpr auto entryChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB
                                | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

    return descriptor >= 0 && ::inotify_add_watch (descriptor, folder.getFullPathName().toRawUTF8(), entryChanges) >= 0;
   #else
    juce::ignoreUnused (folder);
    return false;
   #endif
}

juce::int64 PresetFolderWatch::changeCount()
{
    const std::lock_guard<std::mutex> guard (lock);

   #if JUCE_LINUX
    if (descriptor < 0)
        return -1;

    // Only whether anything came matters, not what: the queue is emptied, and an overflowing
    // queue has come too.
    alignas (inotify_event) char notes[4096];
    auto anything = false;

    for (;;)
    {
        const auto got = ::read (descriptor, notes, sizeof (notes));

        if (got > 0)
        {
            anything = true;
            continue;
        }

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0 && errno != EAGAIN)
        {
            // The notes can no longer be read: tell nothing from now on.
            ::close (descriptor);
            descriptor = -1;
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
