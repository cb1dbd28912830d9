/*
 * Dims the editor behind one dialog content, centres that content, and steers keys and focus
 * toward the content's key target. A 16 ms timer feeds the content the millisecond counter.
 * Results reach closeFn only through close, which posts a copy of it to the message thread.
 */
#include "editor/dialog/EmbeddedDialogHost.h"

namespace QelDialog
{
namespace
{
constexpr int tickIntervalMs = 16;
constexpr int fallbackWidth = 480;
constexpr int fallbackHeight = 384;
const juce::Colour dimColour { 0x80000000 };
} // namespace

EmbeddedDialogHost::EmbeddedDialogHost (std::unique_ptr<QelModalContent> c, std::function<void (int)> fn)
    : content (std::move (c)), closeFn (std::move (fn))
{
    setOpaque (false);
    setInterceptsMouseClicks (true, true);
    // A click on the dimmed area must not take the focus away from a text field.
    setMouseClickGrabsKeyboardFocus (false);

    if (content != nullptr)
    {
        content->setVisible (true);
        addChildComponent (content.get(), -1);
    }

    // The host accepts focus itself so that focusGained can hand the focus on to the key target.
    setWantsKeyboardFocus (true);
    startTimer (tickIntervalMs);
}

EmbeddedDialogHost::~EmbeddedDialogHost()
{
    stopTimer();
    // The look-and-feel lives inside the content, so let go of it before the content goes.
    setLookAndFeel (nullptr);
    closeFn = nullptr;
    content.reset();
}

void EmbeddedDialogHost::paint (juce::Graphics& g)
{
    g.fillAll (dimColour);
}

void EmbeddedDialogHost::resized()
{
    if (content == nullptr)
        return;

    // Content that has no size yet is laid out at 480 by 384; sized content keeps its size and is
    // only centred, so 400 wide in a 1000-wide host lands at x = 300.
    const auto w = content->getWidth() > 0 ? content->getWidth() : fallbackWidth;
    const auto h = content->getHeight() > 0 ? content->getHeight() : fallbackHeight;
    content->setBounds ((getWidth() - w) / 2, (getHeight() - h) / 2, w, h);
}

bool EmbeddedDialogHost::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        close (0);
        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        // Plain Return is left unhandled unless the content accepts it, so a text field or the
        // editor can still use it.
        if (content != nullptr && (content->acceptsReturnKey() || key.getModifiers().isCtrlDown()))
        {
            close (1);
            return true;
        }

        return false;
    }

    // Everything else travels on to the editor's key listeners.
    return false;
}

void EmbeddedDialogHost::focusGained (FocusChangeType)
{
    if (auto& target = keyTarget(); &target != this && target.isShowing())
        target.grabKeyboardFocus();
}

juce::Component& EmbeddedDialogHost::keyTarget()
{
    if (auto* target = content != nullptr ? content->keyTarget() : nullptr)
        return *target;

    return *this;
}

bool EmbeddedDialogHost::deliverKey (const juce::KeyPress& key)
{
    for (auto* c = &keyTarget(); c != nullptr; c = c->getParentComponent())
    {
        // The weak reference notices when a handler deleted c, so the walk stops before reading
        // its parent. The walk also stops at the host and never climbs into the editor.
        const juce::WeakReference<juce::Component> alive (c);

        if (c->keyPressed (key))
            return true;

        if (alive == nullptr || c == this)
            break;
    }

    return false;
}

void EmbeddedDialogHost::close (int result)
{
    auto fn = closeFn;

    if (fn && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        juce::MessageManager::callAsync ([fn, result] { fn (result); });
}

void EmbeddedDialogHost::timerCallback()
{
    if (content != nullptr)
        content->tick (juce::Time::getMillisecondCounter());
}
} // namespace QelDialog
