// The preset menu: its call-out under the header's preset controls, the hover lock on those
// controls while it is open, the reopen guard, and the call-out look-and-feel that every editor
// shares.

#include "editor/MessageThread.h"
#include "editor/TransparentCalloutLookAndFeel.h"
#include "editor/VortaneAudioProcessorEditor.h"
#include "editor/dialog/PresetCalloutContent.h"
#include "engine/PresetManager.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace
{
using QelDialog::PresetCalloutContent;
using QelDialog::PresetListRow;

constexpr int presetMenuWidth = 406;
constexpr int presetMenuLeftOfPrevious = 80;
constexpr int presetMenuDrop = 6;
constexpr int calloutFadeMs = 150;
constexpr juce::uint32 presetMenuReopenGuardMs = 220;
constexpr size_t presetMenuRowCapacity = 256;
const juce::String userPresetsGroup { "User Presets" };

// The rows that the content will show with the groups as `groups` has them: a header always,
// a preset only while its group is open, the separator and the action rows always.
int countVisiblePresetRows (const std::vector<PresetListRow>& rows, const std::map<juce::String, bool>& groups)
{
    auto open = true;
    auto count = 0;

    for (const auto& row : rows)
    {
        if (row.kind == PresetListRow::header)
        {
            const auto it = groups.find (row.key);
            open = it == groups.end() || it->second;
            ++count;
        }
        else if (row.kind != PresetListRow::preset || open)
        {
            ++count;
        }
    }

    return count;
}

PresetCalloutContent* presetContentOf (juce::Component* box)
{
    if (box == nullptr)
        return nullptr;

    for (auto* child : box->getChildren())
        if (auto* content = dynamic_cast<PresetCalloutContent*> (child))
            return content;

    return nullptr;
}

// Takes a call-out box down at once: no fade, no listener, no shared look-and-feel; JUCE deletes
// it after the posted dismissal.
void closeCallout (juce::CallOutBox& box, juce::ComponentListener* listener)
{
    juce::Desktop::getInstance().getAnimator().cancelAnimation (&box, true);
    box.removeComponentListener (listener);

    if (auto* content = presetContentOf (&box))
        content->detachExpandedGroups();

    box.setVisible (false);

    box.setLookAndFeel (nullptr);

    box.dismiss();
}

juce::Point<int> calloutPosition (juce::Component& editor, juce::Component& box, juce::Point<int> pointInEditor)
{
    const auto onScreen = editor.localPointToGlobal (pointInEditor);

    if (auto* parent = box.getParentComponent())
        return parent->getLocalPoint (nullptr, onScreen);

    return onScreen;
}

/* Runs `work` on the message thread and waits up to `timeoutMs` for it; false when it could not
   run in time, and then it never runs. Unlike an aborted MessageManagerLock this never leaves the
   message thread waiting for a lock that nobody will release. */
bool runOnMessageThreadWithin (std::function<void()> work, int timeoutMs)
{
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false, abandoned = false;
        std::function<void()> work;
    };

    auto shared = std::make_shared<Shared>();
    shared->work = std::move (work);

    const auto posted = juce::MessageManager::callAsync ([shared]
    {
        const std::scoped_lock lock (shared->mutex);

        if (shared->abandoned)
            return;

        shared->work();
        shared->finished = true;
        shared->done.notify_all();
    });

    std::unique_lock lock (shared->mutex);

    if (posted)
        shared->done.wait_for (lock, std::chrono::milliseconds (timeoutMs), [&] { return shared->finished; });

    shared->abandoned = ! shared->finished;
    return shared->finished;
}
} // namespace

//==================================================================================================
std::shared_ptr<TransparentCalloutLookAndFeel> VortaneAudioProcessorEditor::getSharedCalloutLookAndFeel (SharedCalloutLookAndFeelHolder& holder)
{
    const juce::SpinLock::ScopedLockType lock (holder.lock);

    if (auto existing = holder.instance.lock())
        return existing;

    auto created = std::make_shared<TransparentCalloutLookAndFeel>();
    holder.instance = created;
    return created;
}

//==================================================================================================
void VortaneAudioProcessorEditor::showPresetMenu()
{
    if (closing)
        return;

    closeSlotMenu();

    // Read afresh: other windows share the store and may have saved or deleted presets.
    refreshPresetList();

    const auto groups = buildPresetCategories();

    const auto groupNames = PresetLibrary::orderedGroupNames (groups);
    const auto loose = PresetLibrary::orderedLoosePresets (groups);

    const auto activeName = slotPresetName (audioProcessor.getActiveSlot());
    const auto currentName = activeName.trim();

    // "User/Kick" and "User/kick" may be two presets: the one of that very spelling is marked,
    // else the one that matches ignoring case.
    const auto listedExactly = std::any_of (presetList.begin(), presetList.end(),
                                            [&currentName] (const PresetEntry& entry) { return entry.path == currentName; });
    const auto isCurrent = [&currentName, listedExactly] (const juce::String& path)
    {
        return listedExactly ? path == currentName : path.equalsIgnoreCase (currentName);
    };

    std::vector<PresetListRow> rows;
    rows.reserve (presetMenuRowCapacity);

    const auto addPresets = [&] (const std::vector<PresetEntry>& entries)
    {
        for (const auto& entry : entries)
            rows.push_back ({ PresetListRow::preset, entry.path, entry.displayName,
                              isCurrent (entry.path), PresetLibrary::isFactoryPreset (entry.path) });
    };

    for (const auto& name : groupNames)
    {
        rows.push_back ({ PresetListRow::header, name, name.toUpperCase(), false, false });
        addPresets (groups.categories.at (name));
    }

    if (! loose.empty())
    {
        rows.push_back ({ PresetListRow::header, userPresetsGroup, userPresetsGroup.toUpperCase(), false, false });
        addPresets (loose);
    }

    rows.push_back ({ PresetListRow::separator, {}, {}, false, false });
    rows.push_back ({ PresetListRow::saveAction, {}, {}, false, false });
    rows.push_back ({ PresetListRow::deleteAction, {}, {}, false, false });

    // Offered only for a preset that the delete flow will really delete.
    const auto canDelete = presetManager != nullptr
                        && audioProcessor.checkSlotPresetDelete (audioProcessor.getActiveSlot()).result == PresetDeleteResult::deleted;
    const auto height = PresetCalloutContent::heightForRows (countVisiblePresetRows (rows, expandedPresetGroups));

    const SafePointer<VortaneAudioProcessorEditor> safeThis (this);

    const auto dismissOpenMenu = [safeThis]
    {
        if (auto* editor = safeThis.getComponent())
            if (auto* box = dynamic_cast<juce::CallOutBox*> (editor->presetCallout.getComponent()))
                box->dismiss();
    };

    auto content = std::make_unique<PresetCalloutContent> (
        std::move (rows),
        [safeThis] (const juce::String& path)
        {
            if (auto* editor = safeThis.getComponent(); editor != nullptr && ! editor->closing)
                editor->loadPresetEntry (path);
        },
        [safeThis, dismissOpenMenu]
        {
            if (auto* editor = safeThis.getComponent(); editor != nullptr && ! editor->closing)
            {
                dismissOpenMenu();
                editor->showSavePresetDialog();
            }
        },
        [safeThis, dismissOpenMenu]
        {
            if (auto* editor = safeThis.getComponent(); editor != nullptr && ! editor->closing)
            {
                dismissOpenMenu();
                editor->showDeletePresetDialog();
            }
        },
        canDelete, &expandedPresetGroups, this);

    content->setSize (presetMenuWidth, height);
    auto* contentPointer = content.get();

    for (auto* button : { &previousPresetButton, &presetDisplayButton, &nextPresetButton })
        button->getProperties().set ("menuHoverLock", true);

    for (auto* button : { &previousPresetButton, &presetDisplayButton, &nextPresetButton })
        button->animateHover (1.0f);

    const auto x = previousPresetButton.getX() - presetMenuLeftOfPrevious;
    const auto top = presetDisplayButton.getBottom();

    auto& box = juce::CallOutBox::launchAsynchronously (std::move (content), { x, top, presetMenuWidth, 1 }, this);

    if (&box.getLookAndFeel() != calloutLookAndFeel.get())
        box.setLookAndFeel (calloutLookAndFeel.get());

    box.setArrowSize (0.0f);
    box.addComponentListener (this);
    box.setSize (presetMenuWidth, height);

    const juce::Point<int> pointInEditor { x, top + presetMenuDrop };
    const auto position = calloutPosition (*this, box, pointInEditor);
    box.setTopLeftPosition (position);
    contentPointer->setAnchorPosition (position);

    const SafePointer<juce::Component> safeBox (&box), safeContent (contentPointer);

    for (const auto delayMs : { 1, 16 })
        juce::Timer::callAfterDelay (delayMs, [safeThis, safeBox, safeContent, pointInEditor]
        {
            repositionPresetCallout (safeThis, safeBox, safeContent, pointInEditor);
        });

    box.setAlpha (0.0f);
    juce::Desktop::getInstance().getAnimator().fadeIn (&box, calloutFadeMs);

    presetCallout = &box;
    updateZOrder();
}

void VortaneAudioProcessorEditor::repositionPresetCallout (SafePointer<VortaneAudioProcessorEditor> editor,
                                                           SafePointer<juce::Component> box,
                                                           SafePointer<juce::Component> content,
                                                           juce::Point<int> pointInEditor)
{
    auto* editorComponent = editor.getComponent();
    auto* boxComponent = box.getComponent();

    if (editorComponent == nullptr || boxComponent == nullptr || editorComponent->closing)
        return;

    const auto position = calloutPosition (*editorComponent, *boxComponent, pointInEditor);
    boxComponent->setTopLeftPosition (position);

    if (auto* calloutContent = dynamic_cast<PresetCalloutContent*> (content.getComponent()))
        calloutContent->setAnchorPosition (position);
}

void VortaneAudioProcessorEditor::closePresetMenu()
{
    if (! messageThreadIsOurs())
    {
        presetCallout = nullptr;
        return;
    }

    if (auto* box = dynamic_cast<juce::CallOutBox*> (presetCallout.getComponent()))
        closeCallout (*box, this);

    presetCallout = nullptr;
    refreshMenuHoverState();
}

void VortaneAudioProcessorEditor::togglePresetMenu()
{
    if (closing)
        return;

    if (presetCallout != nullptr)
    {
        closePresetMenu();
        blockPresetMenuReopen();
        return;
    }

    if (! isPresetMenuReopenBlocked())
        showPresetMenu();
}

bool VortaneAudioProcessorEditor::isPresetMenuReopenBlocked() const
{
    return millisecondCounter() < presetMenuReopenTime;
}

void VortaneAudioProcessorEditor::blockPresetMenuReopen()
{
    presetMenuReopenTime = millisecondCounter() + presetMenuReopenGuardMs;
}

void VortaneAudioProcessorEditor::refreshMenuHoverState()
{
    if (auto* box = presetCallout.getComponent(); box != nullptr && box->isShowing())
        return;

    for (auto* button : { &previousPresetButton, &presetDisplayButton, &nextPresetButton })
        button->getProperties().set ("menuHoverLock", false);

    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();

    for (auto* button : { &previousPresetButton, &presetDisplayButton, &nextPresetButton })
        if (! button->getScreenBounds().contains (mouse))
            button->animateHover (0.0f);
}

//==================================================================================================
void VortaneAudioProcessorEditor::componentVisibilityChanged (juce::Component& component)
{
    if (closing || dynamic_cast<juce::CallOutBox*> (&component) == nullptr)
        return;

    juce::Timer::callAfterDelay (1, [safeThis = SafePointer<VortaneAudioProcessorEditor> (this)]
    {
        if (auto* editor = safeThis.getComponent(); editor != nullptr && ! editor->closing)
            editor->refreshMenuHoverState();
    });
}

void VortaneAudioProcessorEditor::componentBeingDeleted (juce::Component& component)
{
    if (closing)
        return;

    if (&component == presetCallout.getComponent())
        presetCallout = nullptr;

    if (&component == slotCallout.getComponent())
        slotCallout = nullptr;

    refreshMenuHoverState();
}

//==================================================================================================
void VortaneAudioProcessorEditor::forgetCalloutsOffMessageThread()
{
    // A call-out may outlive this editor (JUCE deletes it after a posted message): it must neither
    // call back into the editor nor read its map of open groups once the editor is gone.
    const auto letGo = [this, preset = presetCallout, slot = slotCallout]
    {
        for (auto* box : { preset.getComponent(), slot.getComponent() })
        {
            if (box == nullptr)
                continue;

            box->removeComponentListener (this);

            if (auto* content = presetContentOf (box))
                content->detachExpandedGroups();
        }
    };

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    constexpr int messageThreadWaitMs = 200;

    // Without a message thread, or with it held by this thread, nothing else touches the boxes.
    // When the message thread cannot be had in time it is most likely waiting for this thread,
    // and then it touches nothing either.
    if (mm == nullptr || mm->currentThreadHasLockedMessageManager() || ! runOnMessageThreadWithin (letGo, messageThreadWaitMs))
        letGo();

    presetCallout = nullptr;
    slotCallout = nullptr;
}
