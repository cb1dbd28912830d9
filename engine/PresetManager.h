#pragma once

#include "engine/PresetFileIO.h"
#include "engine/PresetLibrary.h"
#include "engine/PresetListing.h"
#include "engine/StateLoadGate.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

/** The kinds of outcome of a save, by the code a PresetSaveResult carries. */
enum class PresetSaveCode
{
    saved           = 0,
    invalidName     = 1, // empty, in the factory folder, or leading out of the user folder
    noFolder        = 2, // the folder could not be created, or the system names none
    noWriteAccess   = 3,
    noTemporaryFile = 4,
    writeFailed     = 5, // writing the temporary file failed
    notCommitted    = 6, // the temporary file did not replace the target, or the target is missing after
    notSerialised   = 7, // the state could not be turned into a document
    changedMeanwhile = 8 // the file to be replaced is no longer the one the user was asked about
};

/** The outcome of a save: code 0 is success, 1 to 7 name the kind of failure (PresetSaveCode). */
struct PresetSaveResult
{
    PresetSaveResult() = default;
    PresetSaveResult (PresetSaveCode resultCode, const juce::String& resultMessage)
        : code ((int) resultCode), message (resultMessage) {}

    bool succeeded() const noexcept  { return code == (int) PresetSaveCode::saved; }

    int code = 0;
    juce::String message;
};

/** What the user is told about a failed save. */
struct PresetSaveFailureText
{
    juce::String title, message;
};

/** The title and the text shown for a save that failed with this code; an unknown code gives a
    title alone. Where the text speaks of the preset (changedMeanwhile), a name given is quoted in
    it, as the overwrite question showed it. */
PresetSaveFailureText describeSaveFailure (int code, const juce::String& presetName = {});

/** What a deletion of a preset did, or would do: `deleted` when the file is gone (or may go),
    otherwise why it stays. */
enum class PresetDeleteResult
{
    deleted,
    noName,          // the name is empty
    factoryPreset,   // factory presets are never deleted
    notFound,        // the name stands for no preset file in the store
    changed,         // the file was replaced or rewritten after the user was asked: it stays
    failed           // the file system kept the file
};

/** The preset store: the "Presets" folder with its "Factory" and "User" subfolders below the user's
    application-data folder, the five factory presets, and loading, saving, naming and listing of
    ".qel" preset files.

    A preset is named by its path relative to the preset root with "/" as separator and without
    ".qel": PresetLibrary::defaultPresetPath, "User/My Kick". The listing keeps what it read of each
    folder until the folder changes (PresetListing); every other call reads the file system.
    Runs on the message thread, and on the host's thread while the processor is being constructed.
*/
class PresetManager
{
public:
    PresetManager (juce::AudioProcessorValueTreeState& parameters,
                   const juce::String& makerFolder,
                   const juce::String& productFolder,
                   StateLoadGate& loadGate,
                   std::function<void (const juce::String&)> onPresetLoaded);

    /** The same with the application-data folder given; an empty File stands for a system that
        cannot name one, in which case no folder is created, loads fail and saves return code 2. */
    PresetManager (juce::AudioProcessorValueTreeState& parameters,
                   const juce::File& applicationDataFolder,
                   const juce::String& makerFolder,
                   const juce::String& productFolder,
                   StateLoadGate& loadGate,
                   std::function<void (const juce::String&)> onPresetLoaded);

    //==============================================================================================
    // Folders and factory presets

    /** Loads the default factory preset; true only when it was loaded. */
    bool loadDefaultPreset();

    /** Saves the live state as the factory "Default.qel". */
    void saveDefaultPreset();

    bool writeFactoryPreset (const juce::String& fileName, const juce::String& text, bool overwrite);

    /** The text of the factory preset with this file name (letter case ignored); empty for others. */
    static juce::String getFactoryPresetXml (const juce::String& fileName);

    static juce::String buildPresetXml (float inputGain, float outputGain, float vedoPedalSensitivity,
                                        float vedoPedalVedo, float vedoPedalOutput, float globalMix,
                                        float hpfHz, float lpfHz, int limiterButton, int filterButton,
                                        float msDelayForPhase);

    const juce::File& getPresetRoot() const noexcept   { return presetRoot; }
    const juce::File& getFactoryFolder() const noexcept { return factoryDir; }
    const juce::File& getUserFolder() const noexcept    { return userDir; }

    //==============================================================================================
    // Preset files

    /** Replaces the live parameters with the file's, bypass excepted; true when it did, and then
        onPresetLoaded has been called. On failure nothing changes. The replacement runs as one of
        the gate's loads, and the report within the same turn. */
    bool loadPresetFile (const juce::File& file);

    /** The file's parameter state, rebuilt from its parameters alone as a load uses it
        (ParameterState::rebuildFromParameters); an invalid tree when the file is no readable preset. */
    juce::ValueTree readPresetFile (const juce::File& file) const;

    /** Makes `tree` (as readPresetFile gives it) the live state, with the live bypass kept. */
    void replaceLiveState (juce::ValueTree tree);

    /** How the name of a save's temporary file ends: never ".qel", so that it is never a preset. */
    static constexpr const char* temporaryFileSuffix = PresetFileIO::temporaryFileSuffix;

    /** Writes `state` to the file, or the live state when `state` is not a valid tree.

        With `replacing` known (the file's identity when the user agreed to replace it), the file
        is replaced only while it is still that very file, checked at the last moment before the
        new one takes its place: code 8 (changedMeanwhile), and nothing written, when another save,
        a rename or a rewrite came in between. A file that has gone meanwhile is simply written:
        nothing is lost. */
    PresetSaveResult savePresetFile (const juce::File& target, const juce::ValueTree& state = {},
                                     const PresetFileIO::FileIdentity& replacing = {});
    PresetSaveResult preparePresetTarget (const juce::File& target);

    /** The name a load of this file reports: its path below the root, without a final ".qel". */
    juce::String getPresetName (const juce::File& file) const;

    /** The name the listing gives this file: one that resolvePresetFile leads back to this file
        alone. That is getPresetName, or where another file takes that name (a "Kick .qel" beside
        "Kick.qel") the path with its extension; empty when neither leads back to it. */
    juce::String listedNameOf (const juce::File& file) const;

    //==============================================================================================
    // Names and listing

    /** Every preset below the root under its listed name (listedNameOf), sorted ignoring case. A
        file that no name leads back to is left out. Deletes on the way the temporary files of saves
        that died half way, once they are over a minute old. */
    juce::StringArray listPresets() const;

    /** listPresets as a preset list (PresetLibrary::makePresetList): the same object for as long as
        nothing in the store changed. */
    std::shared_ptr<const std::vector<PresetEntry>> getPresetList() const;

    juce::File getUserPresetFile (const juce::String& name) const;

    /** The file a preset name stands for; it need not exist. Of the files a name may spell, the
        first that exists is taken: the name as listed with a ".QEL" of another case, the name with
        ".qel" added ("User/Kick.qel" is the file "Kick.qel.qel"), and the name itself where it ends
        in ".qel" and the file is not the one its name without the extension leads to ("User/Kick
        .qel"). A name typed with its extension never leads to the plain preset ("User/Kick.qel" to
        "Kick.qel"): when its own file has gone it stands for none, and the file returned is one
        that does not exist. A short name, without "/", is resolved as earlier versions did: it
        looks in the root, the user folder and the factory folder in turn, and may be typed with
        its extension. A name that leads outside the preset root gives an empty File. */
    juce::File resolvePresetFile (const juce::String& name) const;

    /** The cleaned name, or an empty text with error set. */
    static juce::String validatePresetName (const juce::String& input, juce::String& error);

    /** True for Windows device names ("CON", "COM1" ...); the name is given in capitals. */
    static bool isReservedDeviceName (const juce::String& upperCaseName);

    /** Saves `state` (the live state when it is not a valid tree) as a user preset; refuses names
        outside the user folder. `replacing` as for savePresetFile. */
    PresetSaveResult savePresetByName (const juce::String& name, const juce::ValueTree& state = {},
                                       const PresetFileIO::FileIdentity& replacing = {});

    /** Saves `state` (the live state when it is not a valid tree) into this file below the user
        folder: a user preset's own file, wherever it lies there. Refuses any other file.
        `replacing` as for savePresetFile. */
    PresetSaveResult saveUserPresetFile (const juce::File& target, const juce::ValueTree& state = {},
                                         const PresetFileIO::FileIdentity& replacing = {});

    /** The file of the user preset of this name, wherever below the user folder it lies ("User/Drums/
        Kick", "User/Kick .qel"), present or gone; an empty File for a name that leads to no file
        there (a factory preset, a file in the root). */
    juce::File userPresetFileOf (const juce::String& name) const;

    /** How the user is shown the user preset in this file: its listed name below the user folder,
        with its folders ("Drums/Kick", "Kick.qel"); `otherwise` when it is not listed there. */
    juce::String userPresetNameOf (const juce::File& file, const juce::String& otherwise) const;

    /** True when the name is not empty and stands for a file that exists (resolvePresetFile). */
    bool presetFileExists (const juce::String& name) const;

    /** The preset to offer in place of a missing one (PresetLibrary::findFallbackPreset), judged
        by the files of this store. */
    juce::String findFallbackPreset (const std::vector<PresetEntry>& list) const;

    /** The preset that a load of `name` loads from this store (PresetLibrary::presetToLoad). */
    juce::String presetToLoad (const juce::String& name) const;

    /** Whether deletePreset would delete the preset of this name: `deleted` when it would, else
        why not. Every preset in the store may be deleted except the factory presets. */
    PresetDeleteResult checkPresetDelete (const juce::String& name) const;

    /** Deletes the file of the preset of this name when checkPresetDelete allows it. With
        `confirmedFile` given, only while the name still leads to that file: notFound otherwise.
        With `confirmedIdentity` known as well (the file's identity when the user was asked), only
        while the file is still that one: `changed` when another took its place or it was
        rewritten meanwhile. */
    PresetDeleteResult deletePreset (const juce::String& name, const juce::File& confirmedFile = {},
                                     const PresetFileIO::FileIdentity& confirmedIdentity = {});

    /** The file at this path below the folder, the path taken literally: a leading "~" names a
        file, not the home folder. No file when there is no folder. */
    static juce::File childOf (const juce::File& folder, const juce::String& relativePath);

private:
    /** resolvePresetFile and listedNameOf, with `exists` telling which files exist. */
    juce::File resolvePresetFileAmong (const juce::String& name, const PresetListing::FileExists& exists) const;
    juce::String listedNameAmong (const juce::File& file, const PresetListing::FileExists& exists) const;

    juce::AudioProcessorValueTreeState& valueTreeState;
    StateLoadGate& loadGate;
    std::function<void (const juce::String&)> onPresetLoaded;

    juce::File presetRoot, factoryDir, userDir;
    std::unique_ptr<PresetListing> listing;

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
