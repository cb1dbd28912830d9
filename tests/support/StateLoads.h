#pragma once

#include "engine/ParameterLayout.h"
#include "engine/PresetManager.h"
#include "engine/VortaneAudioProcessor.h"

#include <functional>
#include <utility>
#include <vector>

/* Loads of every kind that replace a processor's live state, on settings that differ from one
   another in every continuous control, so that a block run on parts of two of them shows. */
namespace testing_support
{
    struct LoadSetting
    {
        float inputGain, outputGain, sensitivity, pedalOutput, vedo, limiter, placement,
              hpf, lpf, polarity, delay, mix, channelMode;
    };

    inline const LoadSetting loadSettings[] {
        { -6.0f, -9.0f, 2.0f, -4.0f, 20.0f, 0.0f, 0.0f,  40.0f,  4000.0f, 0.0f, 0.5f, 30.0f, 0.0f },
        { -3.0f, -5.0f, 4.0f, -2.0f, 40.0f, 1.0f, 1.0f,  80.0f,  8000.0f, 1.0f, 1.0f, 50.0f, 1.0f },
        {  3.0f,  5.0f, 6.0f,  2.0f, 60.0f, 2.0f, 0.0f, 160.0f, 12000.0f, 0.0f, 1.5f, 70.0f, 1.0f },
        {  6.0f,  9.0f, 8.0f,  4.0f, 80.0f, 1.0f, 1.0f, 320.0f, 16000.0f, 1.0f, 2.0f, 90.0f, 0.0f },
    };

    inline void setPlainValue (VortaneAudioProcessor& p, const char* id, float plain)
    {
        auto* parameter = p.valueTreeState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    inline void applySetting (VortaneAudioProcessor& p, const LoadSetting& s)
    {
        const std::pair<const char*, float> values[] {
            { ParamIds::inputGain, s.inputGain }, { ParamIds::outputGain, s.outputGain },
            { ParamIds::pedalSensitivity, s.sensitivity }, { ParamIds::pedalOutput, s.pedalOutput },
            { ParamIds::pedalVedo, s.vedo }, { ParamIds::limiterMode, s.limiter },
            { ParamIds::filterPlacement, s.placement }, { ParamIds::hpfHz, s.hpf }, { ParamIds::lpfHz, s.lpf },
            { ParamIds::wetPolarity, s.polarity }, { ParamIds::delayMs, s.delay }, { ParamIds::globalMix, s.mix },
            { ParamIds::channelMode, s.channelMode }
        };

        for (const auto& [id, value] : values)
            setPlainValue (p, id, value);
    }

    /** A folder of its own below the temporary folder, deleted afterwards. */
    struct ScratchFolder
    {
        ScratchFolder()
            : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("vortane-loads-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()), "", false))
        {
            folder.createDirectory();
        }

        ~ScratchFolder() { folder.deleteRecursively(); }

        juce::File folder;
    };

    /** The host state of a processor that holds the setting in both slots. */
    inline juce::MemoryBlock hostStateOf (const LoadSetting& setting)
    {
        VortaneAudioProcessor source;
        applySetting (source, setting);
        juce::MemoryBlock state;
        source.getStateInformation (state);
        return state;
    }

    /** The setting saved as a preset file; false when the save failed. */
    inline bool writePresetOf (const LoadSetting& setting, const juce::File& file)
    {
        VortaneAudioProcessor source;
        applySetting (source, setting);
        return source.presetManager->savePresetFile (file).succeeded();
    }

    /** A processor ready for a load of every kind: slot A active with the first setting, slot B
        holding the second, a host state of the third and a preset file of the fourth. */
    struct LoadBench
    {
        LoadBench()
        {
            applySetting (p, loadSettings[0]);

            VortaneAudioProcessor source;
            applySetting (source, loadSettings[1]);
            source.captureParameterState (blobB);
            p.writeSlotState (1, blobB);

            hostState = hostStateOf (loadSettings[2]);
            presetLoads = writePresetOf (loadSettings[3], preset);
        }

        ScratchFolder scratch;
        VortaneAudioProcessor p;
        juce::MemoryBlock blobB, hostState;
        juce::File preset { scratch.folder.getChildFile ("Setting.qel") };
        bool presetLoads = false;
    };

    struct LoadKind
    {
        const char* name;
        std::function<void (LoadBench&)> run;
    };

    /** Every operation that replaces the live state, each moving every continuous control. */
    inline std::vector<LoadKind> loadKinds()
    {
        return {
            { "host state",           [] (LoadBench& b) { b.p.setStateInformation (b.hostState.getData(), (int) b.hostState.getSize()); } },
            { "preset",               [] (LoadBench& b) { b.p.presetManager->loadPresetFile (b.preset); } },
            { "slot switch",          [] (LoadBench& b) { b.p.selectSlotB(); } },
            { "paste into A",         [] (LoadBench& b) { b.p.writeSlotState (0, b.blobB); } },
            { "copy of B into A",     [] (LoadBench& b) { b.p.copySlot (1, 0); } },
            { "reset of A",           [] (LoadBench& b) { b.p.resetSlotToDefaults (0); } },
        };
    }
}
