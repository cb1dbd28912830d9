// The editor's stack of open dialog hosts: the top one covers the window, is in front of every
// other child and has the keyboard focus; the ones below stay covered until it goes.

#include "editor/VortaneAudioProcessorEditor.h"

#include <algorithm>

void VortaneAudioProcessorEditor::pushDialog (std::unique_ptr<juce::Component> host)
{
    if (host == nullptr || ! juce::MessageManager::existsAndIsCurrentThread())
        return; // a host that cannot be shown here is deleted unshown

    host->setVisible (true);
    addChildComponent (host.get(), -1);
    host->setBounds (0, 0, getWidth(), getHeight());
    host->toFront (true);
    host->grabKeyboardFocus();
    dialogStack.push_back (std::move (host));
    layoutDialogStack();
}

void VortaneAudioProcessorEditor::removeDialog (juce::Component* host)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (host == nullptr || mm == nullptr)
        return;

    if (! mm->isThisTheMessageThread())
    {
        juce::MessageManager::callAsync ([editor = juce::Component::SafePointer<VortaneAudioProcessorEditor> (this),
                                          target = juce::Component::SafePointer<juce::Component> (host)]
                                         {
                                             if (editor != nullptr && target != nullptr)
                                                 editor->removeDialog (target.getComponent());
                                         });
        return;
    }

    const auto entry = std::find_if (dialogStack.begin(), dialogStack.end(),
                                     [host] (const auto& open) { return open.get() == host; });

    if (entry == dialogStack.end())
        return;

    removeChildComponent (host);
    dialogStack.erase (entry); // deletes the host, its content and the content's look-and-feel
    layoutDialogStack();
}

void VortaneAudioProcessorEditor::layoutDialogStack()
{
    dialogCount = (int) dialogStack.size();
    topDialog = dialogStack.empty() ? nullptr : dialogStack.back().get();

    if (auto* top = topDialog.getComponent())
    {
        top->setBounds (0, 0, getWidth(), getHeight());
        top->toFront (true);
        top->grabKeyboardFocus();
    }
}

bool VortaneAudioProcessorEditor::isTextEditorFocused()
{
    for (auto* c = juce::Component::getCurrentlyFocusedComponent(); c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<juce::TextEditor*> (c) != nullptr)
            return true;

    return false;
}
