#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One soft shadow of a panel: its colour, blur radius, growth on every side and downward shift. */
struct ShadowSpec
{
    juce::Colour colour;
    int radius = 0;
    float spread = 0.0f;
    float offsetY = 0.0f;
};

/** The look of one dark glass panel. */
struct PanelStyle
{
    ShadowSpec primaryShadow { juce::Colour(), 52, 8.0f, 16.0f };
    ShadowSpec secondaryShadow { juce::Colour(), 28, 2.0f, 3.0f };
    juce::Colour fillTop;
    juce::Colour fillBottom;
    juce::Colour rimColour;
    juce::Colour sheenColour;
    juce::Colour shadeColour;
    float cornerRadius = 18.0f;
    float rimWidth = 1.0f;
};

/** The standard near-black panel with a faint white rim. */
PanelStyle defaultPanelStyle();

/** Paints one panel into `bounds`; everything, the shadows included, stays inside its rounded shape. */
void drawPanel (juce::Graphics& g, juce::Rectangle<float> bounds, const PanelStyle& style);

/** Paints the blurred shadow of the rounded shape `bounds`, grown by `spread` and moved down by `offsetY`. */
void drawSoftShadow (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerRadius,
                     juce::Colour colour, int radius, float spread, float offsetY);

/** The shadow image of a width x height rounded shape, rendered on first request and kept for the
    life of the process (the reference stays valid). Sizes below 1 act as 1, radii below 2 as 2. */
const juce::Image& getCachedShadow (int width, int height, float cornerRadius, juce::Colour colour, int radius);

/** Renders one shadow image: the shape filled in `colour` inside a margin of 2 * radius + 6, then blurred. */
juce::Image renderShadowImage (int width, int height, float cornerRadius, juce::Colour colour, int radius);

/** Stack Blur in place, a horizontal then a vertical pass, for RGB, ARGB and single-channel
    images; radii above 254 blur as 254, radii below 1 leave the image as it is. */
void stackBlur (juce::Image& image, int radius);

/** How many shadow images the cache holds. */
size_t getShadowCacheSize();
