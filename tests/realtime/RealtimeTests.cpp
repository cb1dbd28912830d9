// processBlock must never allocate, free or wait on a lock. This executable replaces the C heap
// functions, the global operator new/delete and the pthread mutex calls with counting versions;
// the counters only count on a thread that has armed them, and only processBlock runs armed.

#include "engine/SignalChainTestSupport.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <future>
#include <new>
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
    std::atomic<int> heapCalls { 0 }, lockCalls { 0 };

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

    using MutexFunction = int (*) (pthread_mutex_t*);
    using CondWaitFunction = int (*) (pthread_cond_t*, pthread_mutex_t*);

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

    /** Counts what one run of the callback did on this thread. */
    template <typename Callback>
    std::pair<int, int> countCalls (Callback&& callback)
    {
        heapCalls = 0;
        lockCalls = 0;
        armed = true;
        callback();
        armed = false;
        return { heapCalls.load(), lockCalls.load() };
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
    });

    EXPECT_GT (counts.first, 0);
    EXPECT_GT (counts.second, 0);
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
        Access::chainIsLoadingState (p) = s.loading;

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
            ASSERT_EQ (counts.first, 0) << "heap calls in round " << round;
            ASSERT_EQ (counts.second, 0) << "mutex calls in round " << round;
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
            ASSERT_EQ (counts.first, 0) << "heap calls for " << id << " at step " << step;
            ASSERT_EQ (counts.second, 0) << "mutex calls for " << id << " at step " << step;
        }
    }

    EXPECT_FALSE (p.slotDirty[0]);
}
