#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

/** Keeps loads of the live parameter state apart from one another and from the audio thread.

    A load is anything that replaces the live parameter tree: a host state, a preset file, a slot
    switch, or a slot write, copy, paste or reset that lands in the active slot. Loads run on the
    message thread or on a host's thread, never on the audio thread.

    - One at a time: every load, and every operation that must not see one half done (host saves,
      slot reads), holds this gate's turn, a recursive lock. A load nested in another on the same
      thread simply runs inside it.
    - Visible to the audio thread without a lock: a sequence number that each outermost load raises
      once at its start and once at its end, so it is odd while a load runs. A reader that finds
      the same even number before and after copying some values knows that no part of a load fell
      in between (see VortaneAudioProcessor::latchControls).

    Turn and Load are scoped: every way out of a load, a thrown exception included, lowers what it
    raised.
*/
class StateLoadGate
{
public:
    StateLoadGate() = default;

    /** This thread's turn at the live state: no load runs on another thread while it is held. */
    class Turn
    {
    public:
        explicit Turn (StateLoadGate& g) noexcept : lock (g.turnLock) {}

    private:
        const juce::ScopedLock lock;

        JUCE_DECLARE_NON_COPYABLE (Turn)
    };

    /** A load: the gate's turn, with the sequence number odd for the outermost one's lifetime. */
    class Load
    {
    public:
        explicit Load (StateLoadGate& g) noexcept
            : gate (g), turn (g)
        {
            if (gate.depth++ == 0)
                gate.loadSequence.fetch_add (1);
        }

        ~Load()
        {
            if (--gate.depth == 0)
                gate.loadSequence.fetch_add (1);
        }

    private:
        StateLoadGate& gate;
        const Turn turn;

        JUCE_DECLARE_NON_COPYABLE (Load)
    };

    /** The sequence number, read with acquire: odd while a load runs. Any thread, audio included. */
    std::uint64_t sequence() const noexcept          { return loadSequence.load (std::memory_order_acquire); }

    static bool isLoading (std::uint64_t sequenceNumber) noexcept { return (sequenceNumber & 1) != 0; }

    /** Whether a load runs now, on any thread. Any thread. */
    bool isLoading() const noexcept                  { return isLoading (sequence()); }

private:
    juce::CriticalSection turnLock;

    // Loads nested in the one that holds the turn; only touched with the turn held.
    int depth = 0;

    std::atomic<std::uint64_t> loadSequence { 0 };
    static_assert (std::atomic<std::uint64_t>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE (StateLoadGate)
};
