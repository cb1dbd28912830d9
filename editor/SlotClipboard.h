#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/** The A/B slot clipboard that every editor in the process shares, so that a slot copied in one
    plug-in instance can be pasted into another. Every member is read and written under `lock`,
    and only to copy values in or out. */
struct SlotClipboard
{
    juce::CriticalSection lock;
    juce::MemoryBlock state;        // a parameter-state blob; empty until something is copied
    juce::String copiedName;
    bool dirty = false;
    bool hasBaseline = false;
    std::vector<float> baseline;
};

/** The process's clipboard, made on first use. */
SlotClipboard& slotClipboard();

/** The largest state that may be pasted. */
constexpr size_t maxPastableSlotStateBytes = 0x100000;

/** Whether `state` may be pasted into a slot: 1 to 1,048,576 bytes of binary XML that reads as a
    value tree of the given type. */
bool isPastableSlotState (const juce::MemoryBlock& state, const juce::Identifier& stateType);
