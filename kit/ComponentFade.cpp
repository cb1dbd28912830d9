#include "kit/ComponentFade.h"

#include "kit/EphemeralOverlay.h"

/** A picture of the faded component, in its place and just behind it; it never takes the mouse. */
class ComponentFade::Picture : public juce::Component
{
public:
    explicit Picture (juce::Component& source)
    {
        setWantsKeyboardFocus (false);
        setInterceptsMouseClicks (false, false);
        setBounds (source.getBounds());
        setAlpha (source.getAlpha());
        image = source.createComponentSnapshot (source.getLocalBounds(), false,
                                                juce::Component::getApproximateScaleFactorForComponent (&source));

        if (auto* parent = source.getParentComponent())
        {
            parent->addAndMakeVisible (this);
            toBehind (&source);
        }
    }

    void paint (juce::Graphics& g) override
    {
        g.drawImage (image, getLocalBounds().toFloat());
    }

private:
    juce::Image image;
};

ComponentFade::ComponentFade (juce::Component& componentToFade) : component (componentToFade) {}

ComponentFade::~ComponentFade() = default;

void ComponentFade::fadeIn (int newDurationMs, juce::uint32 nowMs)
{
    // A fade-out that is still running would otherwise hide the component again when it ends.
    picture.reset();
    fading = false;

    component.setVisible (true);

    if (component.getAlpha() >= 1.0f)
        return;

    component.setAlpha (0.0f);
    durationMs = juce::jmax (1, newDurationMs);
    startMs = nowMs;
    fadingIn = true;
    fading = true;
}

void ComponentFade::fadeOut (int newDurationMs, juce::uint32 nowMs)
{
    picture.reset();
    fading = false;

    if (component.isShowing() && component.getParentComponent() != nullptr)
    {
        fromAlpha = component.getAlpha();
        picture = std::make_unique<Picture> (component);
        durationMs = juce::jmax (1, newDurationMs);
        startMs = nowMs;
        fadingIn = false;
        fading = true;
    }

    component.setVisible (false);
}

void ComponentFade::tick (juce::uint32 nowMs)
{
    if (! fading)
        return;

    const auto progress = juce::jlimit (0.0f, 1.0f, (float) millisecondsSince (startMs, nowMs) / (float) durationMs);

    if (progress >= 1.0f)
    {
        end();
        return;
    }

    if (fadingIn)
        component.setAlpha (progress);
    else if (picture != nullptr)
        picture->setAlpha (fromAlpha * (1.0f - progress));
}

void ComponentFade::finish()
{
    if (fading)
        end();
}

void ComponentFade::end()
{
    fading = false;
    picture.reset();

    // A faded-out component comes back from transparent when it is next faded in.
    component.setAlpha (fadingIn ? 1.0f : 0.0f);
}
