// processBlock must never allocate, free, wait on a lock or make a system call. This executable
// replaces the C heap functions, the global operator new/delete, the pthread mutex calls and the
// calls that write to a pipe or give up the processor with counting versions; the counters only
// count on a thread that has armed them, and only the code under test runs armed.

#include "editor/EditorTestAccess.h"
#include "engine/SignalChainTestSupport.h"
#include "support/MessagePump.h"

#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <future>
#include <new>
#include <optional>
#include <thread>

extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
}

namespace
{
    thread_local bool armed = false;
    std::atomic<int> heapCalls { 0 }, lockCalls { 0 }, systemCalls { 0 };

    void noteHeap() noexcept
    {
        if (armed)
            heapCalls.fetch_add (1, std::memory_order_relaxed);
    }

    void noteLock() noexcept
    {
        if (armed)
            lockCalls.fetch_add (1, std::memory_order_relaxed);
    }

    void noteSystemCall() noexcept
    {
        if (armed)
            systemCalls.fetch_add (1, std::memory_order_relaxed);
    }

    using MutexFunction = int (*) (pthread_mutex_t*);
    using CondWaitFunction = int (*) (pthread_cond_t*, pthread_mutex_t*);
    using WriteFunction = ssize_t (*) (int, const void*, size_t);
    using WritevFunction = ssize_t (*) (int, const iovec*, int);
    using SendFunction = ssize_t (*) (int, const void*, size_t, int);
    using YieldFunction = int (*)();

    // Other static initialisers may lock before this file's run, so the real functions are looked
    // up on first use; every scenario locks unarmed first, so no lookup happens inside a block.
    template <typename Function>
    Function nextSymbol (std::atomic<Function>& cache, const char* name)
    {
        auto function = cache.load();

        if (function == nullptr)
        {
            function = reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
            cache.store (function);
        }

        return function;
    }

    std::atomic<MutexFunction> realMutexLock { nullptr }, realMutexTryLock { nullptr };
    std::atomic<CondWaitFunction> realCondWait { nullptr };
    std::atomic<WriteFunction> realWrite { nullptr };
    std::atomic<WritevFunction> realWritev { nullptr };
    std::atomic<SendFunction> realSend { nullptr };
    std::atomic<YieldFunction> realYield { nullptr };

    struct Counts
    {
        int heap = 0, locks = 0, systemCalls = 0;

        bool operator== (const Counts& other) const
        {
            return heap == other.heap && locks == other.locks && systemCalls == other.systemCalls;
        }

        Counts& operator+= (const Counts& other)
        {
            heap += other.heap;
            locks += other.locks;
            systemCalls += other.systemCalls;
            return *this;
        }
    };

    std::ostream& operator<< (std::ostream& out, const Counts& c)
    {
        return out << c.heap << " heap, " << c.locks << " mutex, " << c.systemCalls << " system calls";
    }

    /** Counts what one run of the callback did on this thread. */
    template <typename Callback>
    Counts countCalls (Callback&& callback)
    {
        heapCalls = 0;
        lockCalls = 0;
        systemCalls = 0;
        armed = true;
        callback();
        armed = false;
        return { heapCalls.load(), lockCalls.load(), systemCalls.load() };
    }
}

extern "C"
{
    void* malloc (size_t size)                  { noteHeap(); return __libc_malloc (size); }
    void* calloc (size_t count, size_t size)    { noteHeap(); return __libc_calloc (count, size); }
    void* realloc (void* block, size_t size)    { noteHeap(); return __libc_realloc (block, size); }
    void free (void* block)                     { if (block != nullptr) noteHeap(); __libc_free (block); }
    void* aligned_alloc (size_t alignment, size_t size) { noteHeap(); return __libc_memalign (alignment, size); }
    void* memalign (size_t alignment, size_t size)      { noteHeap(); return __libc_memalign (alignment, size); }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        noteHeap();
        *result = __libc_memalign (alignment, size);
        return *result != nullptr ? 0 : ENOMEM;
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        noteLock();
        return nextSymbol (realMutexLock, "pthread_mutex_lock") (mutex);
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex)
    {
        noteLock();
        return nextSymbol (realMutexTryLock, "pthread_mutex_trylock") (mutex);
    }

    int pthread_cond_wait (pthread_cond_t* condition, pthread_mutex_t* mutex)
    {
        noteLock();
        return nextSymbol (realCondWait, "pthread_cond_wait") (condition, mutex);
    }

    // JUCE's message queue wakes the message thread by writing to a socket pair.
    ssize_t write (int file, const void* data, size_t size)
    {
        noteSystemCall();
        return nextSymbol (realWrite, "write") (file, data, size);
    }

    ssize_t writev (int file, const iovec* parts, int count)
    {
        noteSystemCall();
        return nextSymbol (realWritev, "writev") (file, parts, count);
    }

    ssize_t send (int socket, const void* data, size_t size, int flags)
    {
        noteSystemCall();
        return nextSymbol (realSend, "send") (socket, data, size, flags);
    }

    int sched_yield()
    {
        noteSystemCall();
        return nextSymbol (realYield, "sched_yield")();
    }
}

void* operator new (size_t size)
{
    noteHeap();

    if (auto* block = __libc_malloc (size == 0 ? 1 : size))
        return block;

    throw std::bad_alloc();
}

void* operator new[] (size_t size)                                  { return operator new (size); }
void* operator new (size_t size, const std::nothrow_t&) noexcept    { noteHeap(); return __libc_malloc (size == 0 ? 1 : size); }
void* operator new[] (size_t size, const std::nothrow_t&) noexcept  { noteHeap(); return __libc_malloc (size == 0 ? 1 : size); }
void operator delete (void* block) noexcept                         { if (block != nullptr) noteHeap(); __libc_free (block); }
void operator delete[] (void* block) noexcept                       { operator delete (block); }
void operator delete (void* block, size_t) noexcept                 { operator delete (block); }
void operator delete[] (void* block, size_t) noexcept               { operator delete (block); }

using namespace ChainTest;

namespace
{
    struct Scenario
    {
        const char* name;
        int channels, preparedSize, hostBlock;
        bool allStages, rampEveryBlock, loading, hostileInput;
    };

    void setAllStages (VortaneAudioProcessor& p, int round)
    {
        setParam (p, ParamIds::limiterMode, 2.0f);
        setParam (p, ParamIds::channelMode, (float) (round % 2 == 0));
        setParam (p, ParamIds::filterPlacement, (float) (round % 2));
        setParam (p, ParamIds::hpfHz, 80.0f + 10.0f * (float) round);
        setParam (p, ParamIds::lpfHz, 12000.0f - 100.0f * (float) round);
        setParam (p, ParamIds::delayMs, round % 2 == 0 ? 3.0f : 2.5f);
        setParam (p, ParamIds::globalMix, round % 2 == 0 ? 50.0f : 60.0f);
        setParam (p, ParamIds::wetPolarity, (float) (round % 2));
        setParam (p, ParamIds::bypassOn, round % 3 == 2 ? 1.0f : 0.0f);
        setParam (p, ParamIds::inputGain, (float) (round % 5));
        setParam (p, ParamIds::pedalVedo, 10.0f * (float) round);
    }
}

TEST (RealTime, countersSeeHeapAndMutexCalls)
{
    juce::CriticalSection section;

    const auto counts = countCalls ([&]
    {
        juce::String text ("a string long enough to need the heap, whatever the small-string rules");
        text << juce::String (42);
        const juce::ScopedLock lock (section);
        std::this_thread::yield();
        [[maybe_unused]] const auto written = ::write (-1, "", 0);
    });

    EXPECT_GT (counts.heap, 0);
    EXPECT_GT (counts.locks, 0);
    EXPECT_EQ (counts.systemCalls, 2);
}

TEST (RealTime, processBlockNeitherAllocatesNorLocks)
{
    const Scenario scenarios[] {
        { "default stereo",            2, 512,  512,  false, false, false, false },
        { "all stages, ramping",       2, 512,  512,  true,  true,  false, false },
        { "long host block, chunked",  2, 512,  2000, true,  true,  false, false },
        { "mono, ramping",             1, 256,  256,  true,  true,  false, false },
        { "single-sample blocks",      2, 1,    1,    true,  true,  false, false },
        { "state loading",             2, 512,  512,  false, false, true,  false },
        { "non-finite and huge input", 2, 512,  512,  true,  true,  false, true  },
        { "never prepared",            2, 0,    512,  false, false, false, false },
    };

    for (const auto& s : scenarios)
    {
        SCOPED_TRACE (s.name);
        VortaneAudioProcessor p;

        if (s.preparedSize > 0)
            prepare (p, 48000.0, s.preparedSize, s.channels);

        auto audio = drums (s.channels, s.hostBlock, 48000.0);
        juce::MidiBuffer midi;
        std::optional<StateLoadGate::Load> load;

        if (s.loading)
            load.emplace (Access::chainLoadGate (p));

        for (int round = 0; round < 12; ++round)
        {
            if (s.allStages && (round == 0 || s.rampEveryBlock))
                setAllStages (p, round);

            if (s.hostileInput)
            {
                audio.setSample (0, round % s.hostBlock, std::numeric_limits<float>::quiet_NaN());
                audio.setSample (s.channels - 1, (round * 7) % s.hostBlock, round % 2 == 0 ? 1.0e38f : -3.0e38f);
            }

            const auto counts = countCalls ([&] { p.processBlock (audio, midi); });
            ASSERT_EQ (counts, Counts {}) << "in round " << round;
        }
    }
}

TEST (RealTime, processBlockRunsWhileTheSlotSpinLocksAreHeld)
{
    // Another thread holding the slot locks for the whole run must not hold up the audio: a block
    // that tried to take one would spin until the watchdog below gives up.
    VortaneAudioProcessor p;
    setAllStages (p, 0);
    prepare (p, 48000.0, 512);
    auto audio = drums (2, 512, 48000.0);

    const juce::SpinLock::ScopedLockType holdBlobs (Access::chainSlotBlobLock (p));
    const juce::SpinLock::ScopedLockType holdNames (Access::chainSlotNameLock (p));

    auto done = std::async (std::launch::async, [&]
    {
        juce::MidiBuffer midi;

        for (int round = 0; round < 50; ++round)
            p.processBlock (audio, midi);
    });

    if (done.wait_for (std::chrono::seconds (20)) != std::future_status::ready)
    {
        ADD_FAILURE() << "processBlock waited on a slot lock";
        std::_Exit (1);
    }
}

TEST (RealTime, slotDirtyCheckOnAutomationNeitherAllocatesNorLocks)
{
    // Host automation moves parameters on the audio thread, and the slot listener's dirty check
    // runs right there (JUCE's own notification path around it takes its listener lock). Moves that
    // do not change what the controls show keep the flag, so not even a change message is posted.
    VortaneAudioProcessor p;
    prepare (p, 48000.0, 512, 2);
    p.captureSlotBaseline (0);
    ASSERT_FALSE (p.slotDirty[0]);

    const juce::String ids[] { ParamIds::inputGain, ParamIds::hpfHz, ParamIds::pedalVedo, ParamIds::bypassOn };

    for (int step = 1; step <= 20; ++step)
    {
        for (const auto& id : ids)
        {
            auto* parameter = p.valueTreeState.getParameter (id);
            parameter->setValue (parameter->getValue() + (step % 2 == 0 ? 1.0e-6f : -1.0e-6f));

            const auto counts = countCalls ([&] { Access::callSlotParameterChanged (p, id, parameter->getValue()); });
            ASSERT_EQ (counts, Counts {}) << "for " << id << " at step " << step;
        }
    }

    EXPECT_FALSE (p.slotDirty[0]);
}

TEST (RealTime, automationThatFlipsTheDirtyFlagPostsNothingOnTheAudioThread)
{
    // Host automation arrives as setValueNotifyingHost on the audio thread. JUCE's own part of that
    // path takes the parameter's and the tree's listener locks, which the plug-in cannot avoid; so
    // each move that flips the slot's dirty flag is counted against a move of the same parameter that
    // leaves the flag as it is, and may cost nothing more. The plug-in's listener on its own, called
    // directly, may cost nothing at all. The change message comes later, from the message thread.
    struct ChangeCounter final : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    };

    VortaneAudioProcessor p;
    prepare (p, 48000.0, 512, 2);
    p.captureSlotBaseline (0);
    Access::deliverSlotChangeMessages (p);

    ChangeCounter changes;
    p.addChangeListener (&changes);

    const juce::String hpfId (ParamIds::hpfHz);
    auto* hpf = p.valueTreeState.getParameter (hpfId);
    const auto atBaseline = hpf->getValue();
    const auto showingTheSame = hpf->convertTo0to1 (10.3f);   // still shows 10 Hz
    const auto moved = hpf->convertTo0to1 (200.0f);

    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE (round);
        const auto delivered = changes.count;

        std::async (std::launch::async, [&]
        {
            if (round == 0)
                for (int i = 0; i < 4; ++i)
                    for (auto value : { showingTheSame, atBaseline })
                        hpf->setValueNotifyingHost (value);

            const auto unflipped = countCalls ([&] { hpf->setValueNotifyingHost (showingTheSame); });
            const auto dirtying = countCalls ([&] { hpf->setValueNotifyingHost (moved); });
            EXPECT_TRUE (p.slotDirty[0]);
            const auto cleaning = countCalls ([&] { hpf->setValueNotifyingHost (atBaseline); });
            EXPECT_FALSE (p.slotDirty[0]);

            EXPECT_EQ (unflipped.heap, 0);
            EXPECT_EQ (unflipped.systemCalls, 0);
            EXPECT_EQ (dirtying, unflipped);
            EXPECT_EQ (cleaning, unflipped);

            hpf->setValue (moved);
            EXPECT_EQ (countCalls ([&] { Access::callSlotParameterChanged (p, hpfId, 200.0f); }), Counts {});
            EXPECT_TRUE (p.slotDirty[0]);
            hpf->setValue (atBaseline);
            EXPECT_EQ (countCalls ([&] { Access::callSlotParameterChanged (p, hpfId, 10.0f); }), Counts {});
            EXPECT_FALSE (p.slotDirty[0]);
        }).wait();

        EXPECT_TRUE (testing_support::pumpUntil ([&] { return changes.count > delivered; }, 5000));
    }

    p.removeChangeListener (&changes);
}

TEST (RealTime, hostAutomationWithTheEditorOpenCostsTheAudioThreadNothingMore)
{
    // A host automates several parameters: each block sets them on the audio thread, then
    // processes. JUCE's own notification path takes the parameters' listener locks whether a window
    // is open or not; the window may add nothing to that: no message posted (a lock, perhaps a
    // heap call, and a write to wake the message thread), whether it is on screen or not. Between
    // two blocks the message thread runs, so that a message posted in one block would be posted
    // again in the next.
    VortaneAudioProcessor p;
    prepare (p, 48000.0, 128, 2);
    auto audio = drums (2, 128, 48000.0);
    juce::MidiBuffer midi;

    const char* const automated[] { ParamIds::pedalVedo, ParamIds::inputGain, ParamIds::hpfHz,
                                    ParamIds::globalMix, ParamIds::wetPolarity, ParamIds::bypassOn };

    const auto automateBlocks = [&]
    {
        Counts total;

        for (int block = 0; block < 16; ++block)
        {
            total += std::async (std::launch::async, [&]
            {
                return countCalls ([&]
                {
                    for (auto* id : automated)
                        p.valueTreeState.getParameter (id)->setValueNotifyingHost (block % 2 == 0 ? 0.3f : 0.7f);

                    p.processBlock (audio, midi);
                });
            }).get();

            testing_support::pumpMessages (20);
        }

        return total;
    };

    // Once uncounted, so that the slot's modified flag has flipped and stays as it is in both runs.
    automateBlocks();
    const auto closed = automateBlocks();
    EXPECT_EQ (closed.heap, 0);
    EXPECT_EQ (closed.systemCalls, 0);

    {
        VortaneAudioProcessorEditor editor (p);
        testing_support::pumpMessages (50);

        const auto open = automateBlocks();
        EXPECT_EQ (open, closed) << "with the editor open; closed: " << closed;

        // The controls followed all the same, from the window's own timer.
        auto& vedo = *p.valueTreeState.getParameter (ParamIds::pedalVedo);
        EXPECT_TRUE (testing_support::pumpUntil ([&] { return std::abs (inside (editor).vedoKnob().getValue() - vedo.convertFrom0to1 (0.7f)) < 1.0e-3; }))
            << inside (editor).vedoKnob().getValue();
    }

    const auto closedAgain = automateBlocks();
    EXPECT_EQ (closedAgain, closed);
}

TEST (RealTime, anIdleEditorSyncAllocatesNothing)
{
    // Each tick of the window's timer compares the processor's state with what it shows; when
    // nothing changed, it redraws nothing and builds nothing.
    VortaneAudioProcessor p;
    VortaneAudioProcessorEditor editor (p);
    testing_support::pumpMessages (100);

    editor.syncFromParameters();
    const auto counts = countCalls ([&] { editor.syncFromParameters(); });
    EXPECT_EQ (counts.heap, 0) << counts;
}
