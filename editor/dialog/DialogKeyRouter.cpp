#include "editor/dialog/DialogKeyRouter.h"

namespace QelDialog
{
namespace
{
bool isWithin (juce::Component& outer, juce::Component* c)
{
    return c == &outer || outer.isParentOf (c);
}

bool windowHasFocus (juce::Component& c)
{
    auto* peer = c.getPeer();
    return peer != nullptr && peer->isFocused();
}
} // namespace

DialogKeyRouter::DialogKeyRouter (juce::Component& windowToServe, std::function<EmbeddedDialogHost*()> topDialogToUse)
    : window (windowToServe), topDialog (std::move (topDialogToUse))
{
    window.addKeyListener (this);
    window.addComponentListener (this);
    followTopLevel();
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

DialogKeyRouter::~DialogKeyRouter()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);

    if (auto* top = topLevel.getComponent())
        top->removeKeyListener (this);

    window.removeComponentListener (this);
    window.removeKeyListener (this);
}

bool DialogKeyRouter::keyPressed (const juce::KeyPress& key, juce::Component* heardOn)
{
    auto* host = topDialog ? topDialog() : nullptr;

    if (host == nullptr)
        return false;

    const auto focused = juce::Component::getCurrentlyFocusedComponent();

    // A key typed inside the dialog has been through it already, and one that reaches the
    // top-level component from inside the window has been through this router there.
    if (isWithin (*host, focused) || (heardOn != &window && isWithin (window, focused)))
        return false;

    // Asks for the window's focus when it lacks it; the dialog's key target then gets it.
    host->keyTarget().grabKeyboardFocus();
    return host->deliverKey (key);
}

void DialogKeyRouter::globalFocusChanged (juce::Component* focused)
{
    auto* host = topDialog ? topDialog() : nullptr;

    if (host == nullptr || focused == nullptr || isWithin (*host, focused))
        return;

    // Only this window's focus, never another window's.
    if (focused->getTopLevelComponent() != window.getTopLevelComponent() || ! windowHasFocus (*host))
        return;

    host->grabKeyboardFocus();   // the host passes it on to its key target
}

void DialogKeyRouter::componentParentHierarchyChanged (juce::Component&)
{
    followTopLevel();
}

void DialogKeyRouter::followTopLevel()
{
    auto* top = window.getTopLevelComponent();

    if (top == &window)
        top = nullptr;

    if (top == topLevel.getComponent())
        return;

    if (auto* old = topLevel.getComponent())
        old->removeKeyListener (this);

    topLevel = top;

    if (top != nullptr)
        top->addKeyListener (this);
}
} // namespace QelDialog
