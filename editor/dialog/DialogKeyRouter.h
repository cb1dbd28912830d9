#pragma once

#include "editor/dialog/EmbeddedDialogHost.h"

#include <functional>

namespace QelDialog
{
/** Keeps the keyboard on the top dialog while one is open, whichever component of the window holds
    the focus, if any. A window that gets the focus back hands it to the component that had it
    when the window lost it, often the window's own component, and a key that arrives there, or at
    a window where nothing has the focus, would pass the dialog by. The router sends such a key to
    the dialog's key target and asks for the focus there; once the window has the focus, it moves
    the focus to the dialog whenever it lands elsewhere in the window.

    It listens to the keys of the window component, as that component's last key listener so that
    it hears a key before the listeners added earlier, and to those of the window's top-level
    component, where the keys go while nothing has the focus. Keys from inside the dialog travel
    on to the window's own listeners as before. */
class DialogKeyRouter : public juce::KeyListener,
                        private juce::FocusChangeListener,
                        private juce::ComponentListener
{
public:
    /** `topDialog` names the dialog that takes the keys, or null while none is open. */
    DialogKeyRouter (juce::Component& window, std::function<EmbeddedDialogHost*()> topDialog);
    ~DialogKeyRouter() override;

    bool keyPressed (const juce::KeyPress& key, juce::Component* heardOn) override;

private:
    void globalFocusChanged (juce::Component* focusedComponent) override;
    void componentParentHierarchyChanged (juce::Component& component) override;
    void followTopLevel();

    juce::Component& window;
    std::function<EmbeddedDialogHost*()> topDialog;
    juce::Component::SafePointer<juce::Component> topLevel;   // when it is not the window itself

    JUCE_DECLARE_NON_COPYABLE (DialogKeyRouter)
};
} // namespace QelDialog
