#include "engine/PresetManager.h"

namespace
{
    const char* const presetExtension = ".qel";
    constexpr int maxPresetNameLength = 64;

    const char* const invalidNameText = "Preset name is invalid.";
    const char* const reservedNameText = "Preset name is reserved on Windows.";

    bool isForbiddenNameCharacter (juce::juce_wchar c)
    {
        return c < 32 || juce::String ("\"*/:<>?\\|").containsChar (c);
    }

    juce::String dropTrailingDotsAndBlanks (juce::String text)
    {
        text = text.trim();

        while (text.isNotEmpty() && (text.getLastCharacter() == '.' || text.getLastCharacter() == ' '))
            text = text.dropLastCharacters (1);

        return text.trim();
    }

    /** The spellings of a file that a cleaned preset name may stand for, relative to a folder,
        in the order they are tried. Each file the listing names is the first of these that exists
        for its name; for a name with a folder, the first is the file of one that stands for none.

        A name typed with its extension ("User/Kick.qel", "User/Kick.QEL", "User/Kick .qel") has
        no spelling that reaches the plain preset ("Kick.qel"): the listing gives each of these
        names to a file of its own, and once that file has gone the name must stand for no file
        rather than for the plain preset, which the listing names "User/Kick". Only the short names
        of earlier versions (`withTypedExtension`), which the listing never gives to a file in the
        user or factory folder, still reach it. */
    juce::StringArray spellingsOf (const juce::String& name, bool withTypedExtension)
    {
        const auto endsInAnyCase = name.endsWithIgnoreCase (presetExtension);
        const auto endsExactly = name.endsWith (presetExtension);
        juce::StringArray spellings;

        // "Loud.QEL": the listing keeps an extension in another case, and on a case-sensitive
        // file system only that spelling finds the file.
        if (endsInAnyCase && ! endsExactly)
            spellings.add (name);

        // "Kick", and "Kick.qel" as the listing names the file "Kick.qel.qel".
        spellings.add (name + presetExtension);

        // "Kick .qel": listed with its extension, because its name without it would be trimmed.
        if (endsExactly)
            spellings.add (name);

        if (withTypedExtension && endsInAnyCase)
            spellings.add (name.dropLastCharacters (4).trim() + presetExtension);

        return spellings;
    }

    bool isInvalidName (const juce::String& text)
    {
        return text.isEmpty() || text == "." || text == "..";
    }

    /** C atoi on the text: leading white space, an optional sign, then digits. Saturates instead
        of overflowing, since only 1 to 9 matter. */
    long long readLeadingInteger (juce::String::CharPointerType p)
    {
        while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
            ++p;

        const bool negative = *p == '-';

        if (*p == '-' || *p == '+')
            ++p;

        long long value = 0;

        for (; *p >= '0' && *p <= '9'; ++p)
            value = juce::jmin (value * 10 + (*p - '0'), 1000000000LL);

        return negative ? -value : value;
    }
}

juce::StringArray PresetManager::listPresets() const
{
    return *listing->read().names;
}

std::shared_ptr<const std::vector<PresetEntry>> PresetManager::getPresetList() const
{
    return listing->read().list;
}

juce::File PresetManager::getUserPresetFile (const juce::String& name) const
{
    if (userDir == juce::File())
        return {};

    return childOf (userDir, name.trim() + presetExtension);
}

juce::File PresetManager::resolvePresetFile (const juce::String& name) const
{
    return resolvePresetFileAmong (name, [] (const juce::File& file) { return file.existsAsFile(); });
}

juce::File PresetManager::resolvePresetFileAmong (const juce::String& name, const PresetListing::FileExists& exists) const
{
    if (presetRoot == juce::File())
        return {};

    const auto cleaned = name.trim().replaceCharacter ('\\', '/');

    // A short name, without a folder, is one of earlier versions' projects or the fallback
    // "Default": it looks in the root, the user folder and the factory folder, as it always did.
    const auto isShortName = ! cleaned.containsChar ('/');
    const auto spellings = spellingsOf (cleaned, isShortName);

    // The name itself, ending in ".qel", stands for its file only where the listing gives the file
    // that name: "Kick .qel", whose name without the extension would be trimmed. "User/Kick.qel"
    // is not the plain preset "User/Kick".
    auto ownedByStem = [this, &cleaned, &exists, isShortName] (const juce::String& spelling, const juce::File& file)
    {
        if (isShortName || spelling != cleaned || ! cleaned.endsWith (presetExtension))
            return false;

        const auto stem = cleaned.dropLastCharacters (4);
        return stem == stem.trim() && resolvePresetFileAmong (stem, exists) == file;
    };

    auto existingIn = [&spellings, &exists, &ownedByStem] (const juce::File& folder)
    {
        for (const auto& spelling : spellings)
            if (const auto file = childOf (folder, spelling); exists (file) && ! ownedByStem (spelling, file))
                return file;

        return juce::File();
    };

    juce::File result;

    if (isShortName)
    {
        // A file lying in the root itself is listed under this bare name, so it comes first.
        for (const auto* folder : { &presetRoot, &userDir, &factoryDir })
            if (result == juce::File())
                result = existingIn (*folder);

        if (result == juce::File())
            result = childOf (userDir, spellings[spellings.size() - 1]);
    }
    else
    {
        result = existingIn (presetRoot);

        // The name's own file, which no other preset's name leads to.
        if (result == juce::File())
            result = childOf (presetRoot, spellings[0]);
    }

    // Names arrive from host state and may be anything: none may reach outside the store.
    if (! result.isAChildOf (presetRoot))
        return {};

    return result;
}

juce::String PresetManager::listedNameOf (const juce::File& file) const
{
    return listedNameAmong (file, [] (const juce::File& f) { return f.existsAsFile(); });
}

juce::String PresetManager::listedNameAmong (const juce::File& file, const PresetListing::FileExists& exists) const
{
    // A link that leads nowhere is no preset: a name for it would only fail to load.
    if (presetRoot == juce::File() || ! exists (file))
        return {};

    // Most presets have a plain name: in a folder, no blank at either end, no "\", and no
    // extension before their own. Such a name has one spelling, its own file's, and leads back to
    // it whatever else exists: no need to resolve it.
    const auto path = file.getFullPathName();
    const auto rootPath = juce::File::addTrailingSeparator (presetRoot.getFullPathName());

    if (path.startsWith (rootPath) && path.endsWith (presetExtension))
    {
        const auto name = path.substring (rootPath.length(), path.length() - 4);

        if (name.containsChar ('/') && ! name.containsChar ('\\') && name == name.trim()
              && ! name.startsWithChar ('.') && ! name.startsWithChar ('~')
              && ! name.endsWithIgnoreCase (presetExtension))
            return name;
    }

    if (! file.isAChildOf (presetRoot))
        return {};

    // Names are trimmed wherever they travel, and "\" is read as a separator: a name that loses
    // either on the way would lead to another file, or to none.
    for (const auto& name : { getPresetName (file), file.getRelativePathFrom (presetRoot).replaceCharacter ('\\', '/') })
        if (name == name.trim() && resolvePresetFileAmong (name, exists) == file)
            return name;

    return {};
}

juce::String PresetManager::validatePresetName (const juce::String& input, juce::String& error)
{
    error.clear();
    auto text = input.trim();

    if (text.endsWithIgnoreCase (presetExtension))
        text = text.dropLastCharacters (4);

    juce::String cleaned;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        cleaned += isForbiddenNameCharacter (*p) ? juce::juce_wchar (' ') : *p;

    while (cleaned.contains ("  "))
        cleaned = cleaned.replace ("  ", " ");

    auto refused = [&error] (const juce::String& name)
    {
        if (isInvalidName (name))
            error = invalidNameText;
        else if (isReservedDeviceName (name.toUpperCase()))
            error = reservedNameText;
        else
            return false;

        return true;
    };

    cleaned = dropTrailingDotsAndBlanks (cleaned);

    if (refused (cleaned))
        return {};

    if (cleaned.length() > maxPresetNameLength)
        cleaned = cleaned.substring (0, maxPresetNameLength).trim();

    // The cut can expose a device name ("CON" followed by dots and more text), so check again.
    cleaned = dropTrailingDotsAndBlanks (cleaned);

    if (refused (cleaned))
        return {};

    return cleaned;
}

bool PresetManager::isReservedDeviceName (const juce::String& upperCaseName)
{
    if (upperCaseName == "CON" || upperCaseName == "PRN" || upperCaseName == "AUX" || upperCaseName == "NUL")
        return true;

    if (upperCaseName.startsWith ("COM") || upperCaseName.startsWith ("LPT"))
    {
        const auto number = readLeadingInteger (upperCaseName.getCharPointer() + 3);
        return number >= 1 && number <= 9;
    }

    return false;
}

PresetSaveResult PresetManager::savePresetByName (const juce::String& name, const juce::ValueTree& state,
                                                  const PresetFileIO::FileIdentity& replacing)
{
    const auto trimmed = name.trim();

    if (trimmed.isEmpty())
        return { PresetSaveCode::invalidName, "Preset name cannot be empty." };

    if (PresetLibrary::isFactoryPreset (trimmed))
        return { PresetSaveCode::invalidName, "Cannot save into Factory." };

    return saveUserPresetFile (getUserPresetFile (trimmed), state, replacing);
}

PresetSaveResult PresetManager::saveUserPresetFile (const juce::File& target, const juce::ValueTree& state,
                                                    const PresetFileIO::FileIdentity& replacing)
{
    // "../x" or an absolute path would write outside the user folder.
    if (target != juce::File() && ! target.isAChildOf (userDir))
        return { PresetSaveCode::invalidName, invalidNameText };

    const auto saved = savePresetFile (target, state, replacing);

    if (! saved.succeeded())
        return saved;

    if (! target.existsAsFile() || target.getSize() <= 0)
        return { PresetSaveCode::notCommitted, "Preset file missing after save." };

    return {};
}

juce::File PresetManager::userPresetFileOf (const juce::String& name) const
{
    if (PresetLibrary::isFactoryPreset (name) || name.trim().endsWithChar ('/'))
        return {};

    const auto file = resolvePresetFile (name);
    return file.isAChildOf (userDir) && ! file.isDirectory() ? file : juce::File();
}

juce::String PresetManager::userPresetNameOf (const juce::File& file, const juce::String& otherwise) const
{
    const auto listed = listedNameOf (file);
    return listed.startsWith (PresetLibrary::userPrefix) ? listed.substring (juce::String (PresetLibrary::userPrefix).length())
                                                         : otherwise;
}

bool PresetManager::presetFileExists (const juce::String& name) const
{
    if (name.isEmpty())
        return false;

    const auto file = resolvePresetFile (name);
    return file != juce::File() && file.existsAsFile();
}

juce::String PresetManager::findFallbackPreset (const std::vector<PresetEntry>& list) const
{
    return PresetLibrary::findFallbackPreset (list, [this] (const juce::String& name) { return presetFileExists (name); });
}

juce::String PresetManager::presetToLoad (const juce::String& name) const
{
    return PresetLibrary::presetToLoad (name, [this] (const juce::String& n) { return presetFileExists (n); });
}

PresetDeleteResult PresetManager::checkPresetDelete (const juce::String& name) const
{
    if (name.trim().isEmpty())
        return PresetDeleteResult::noName;

    if (PresetLibrary::isFactoryPreset (name))
        return PresetDeleteResult::factoryPreset;

    const auto file = resolvePresetFile (name);

    if (file == juce::File() || ! file.existsAsFile())
        return PresetDeleteResult::notFound;

    // A bare name or one with ".." in it may still lead into the factory folder.
    if (file.isAChildOf (factoryDir))
        return PresetDeleteResult::factoryPreset;

    return PresetDeleteResult::deleted;
}

PresetDeleteResult PresetManager::deletePreset (const juce::String& name, const juce::File& confirmedFile,
                                                const PresetFileIO::FileIdentity& confirmedIdentity)
{
    const auto allowed = checkPresetDelete (name);

    if (allowed != PresetDeleteResult::deleted)
        return allowed;

    const auto file = resolvePresetFile (name);

    // A file that came meanwhile may have taken the name over: the user confirmed the other.
    if (confirmedFile != juce::File() && file != confirmedFile)
        return PresetDeleteResult::notFound;

    // A save renames a new file over the old one and keeps the path: only the file itself tells.
    if (confirmedIdentity.known)
    {
        switch (PresetFileIO::removeIfUnchanged (file, confirmedIdentity))
        {
            case PresetFileIO::RemoveResult::removed: return PresetDeleteResult::deleted;
            case PresetFileIO::RemoveResult::changed: return PresetDeleteResult::changed;
            case PresetFileIO::RemoveResult::failed:  return PresetDeleteResult::failed;
        }
    }

    return file.deleteFile() && ! file.exists() ? PresetDeleteResult::deleted : PresetDeleteResult::failed;
}
