#include "kit/PanelPainter.h"

#include <array>
#include <map>
#include <tuple>
#include <vector>

namespace
{
    constexpr int minShadowRadius = 2;
    constexpr int maxBlurRadius = 254;

    // Stack Blur's tables: for the total weight (r + 1)^2 of a stack of radius r, multiplying by
    // mul[r] and shifting right by shr[r] divides by that weight without a division.
    struct BlurTables
    {
        std::array<std::uint32_t, maxBlurRadius + 1> mul {};
        std::array<std::uint32_t, maxBlurRadius + 1> shr {};

        constexpr BlurTables()
        {
            for (std::uint32_t r = 0; r <= maxBlurRadius; ++r)
            {
                const auto weight = (r + 1) * (r + 1);
                std::uint32_t log2 = 0;

                while ((weight >> (log2 + 1)) != 0)
                    ++log2;

                shr[r] = log2 + 9;
                mul[r] = ((1u << shr[r]) + weight - 1) / weight;
            }
        }
    };

    constexpr BlurTables blurTables;

    static_assert (blurTables.mul[2] == 456 && blurTables.shr[2] == 12);
    static_assert (blurTables.mul[44] == 259 && blurTables.shr[44] == 19);
    static_assert (blurTables.mul[254] == 259 && blurTables.shr[254] == 24);

    /* Blurs one row or column of `count` pixels of `channels` bytes, `step` bytes apart. The weighted
       sums reach 255 * 255^2, and times the multiplier they exceed 2^31, hence unsigned 64-bit products. */
    template <int channels>
    void blurLine (std::uint8_t* first, int count, int step, int radius, std::uint8_t* stack)
    {
        const int last = count - 1;
        const int stackSize = 2 * radius + 1;
        const auto mul = static_cast<std::uint64_t> (blurTables.mul[static_cast<size_t> (radius)]);
        const auto shr = blurTables.shr[static_cast<size_t> (radius)];

        constexpr auto n = static_cast<size_t> (channels);
        std::uint32_t sum[n] {}, sumIn[n] {}, sumOut[n] {};

        // The left half of the stack repeats the first pixel.
        for (int i = 0; i <= radius; ++i)
        {
            auto* slot = stack + i * channels;

            for (int c = 0; c < channels; ++c)
            {
                slot[c] = first[c];
                sum[c] += first[c] * static_cast<std::uint32_t> (i + 1);
                sumOut[c] += first[c];
            }
        }

        const std::uint8_t* src = first;

        for (int i = 1; i <= radius; ++i)
        {
            if (i <= last)
                src += step;

            auto* slot = stack + (i + radius) * channels;

            for (int c = 0; c < channels; ++c)
            {
                slot[c] = src[c];
                sum[c] += src[c] * static_cast<std::uint32_t> (radius + 1 - i);
                sumIn[c] += src[c];
            }
        }

        int stackPointer = radius;
        int sourceIndex = juce::jmin (radius, last);
        src = first + sourceIndex * step;
        auto* dst = first;

        for (int i = 0; i < count; ++i)
        {
            for (int c = 0; c < channels; ++c)
            {
                dst[c] = static_cast<std::uint8_t> ((sum[c] * mul) >> shr);
                sum[c] -= sumOut[c];
            }

            dst += step;

            auto stackStart = stackPointer + stackSize - radius;

            if (stackStart >= stackSize)
                stackStart -= stackSize;

            auto* slot = stack + stackStart * channels;

            for (int c = 0; c < channels; ++c)
                sumOut[c] -= slot[c];

            // Beyond the end the last pixel repeats.
            if (sourceIndex < last)
            {
                src += step;
                ++sourceIndex;
            }

            for (int c = 0; c < channels; ++c)
            {
                slot[c] = src[c];
                sumIn[c] += src[c];
                sum[c] += sumIn[c];
            }

            if (++stackPointer >= stackSize)
                stackPointer = 0;

            slot = stack + stackPointer * channels;

            for (int c = 0; c < channels; ++c)
            {
                sumOut[c] += slot[c];
                sumIn[c] -= slot[c];
            }
        }
    }

    template <int channels>
    void stackBlurChannels (juce::Image& image, int radius)
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
        std::vector<std::uint8_t> stack (static_cast<size_t> ((2 * radius + 1) * channels));

        for (int y = 0; y < data.height; ++y)
            blurLine<channels> (data.getLinePointer (y), data.width, data.pixelStride, radius, stack.data());

        for (int x = 0; x < data.width; ++x)
            blurLine<channels> (data.getPixelPointer (x, 0), data.height, data.lineStride, radius, stack.data());
    }

    struct ShadowKey
    {
        int width;
        int height;
        int cornerKey;
        int radius;
        juce::uint32 colour;

        bool operator< (const ShadowKey& other) const
        {
            return std::tie (width, height, cornerKey, radius, colour)
                 < std::tie (other.width, other.height, other.cornerKey, other.radius, other.colour);
        }
    };

    std::map<ShadowKey, juce::Image>& shadowCache()
    {
        static std::map<ShadowKey, juce::Image> cache;
        return cache;
    }

    int shadowMargin (int radius)
    {
        return juce::jmax (2 * radius + 6, 6);
    }
}

PanelStyle defaultPanelStyle()
{
    PanelStyle style;
    style.primaryShadow = { juce::Colour (0x7a000000), 52, 8.0f, 16.0f };
    style.secondaryShadow = { juce::Colour (0x3b000000), 32, 4.0f, 5.0f };
    style.fillTop = juce::Colour::fromFloatRGBA (0.06f, 0.06f, 0.07f, 0.87f);
    style.fillBottom = juce::Colour::fromFloatRGBA (0.01f, 0.01f, 0.02f, 0.82f);
    style.rimColour = juce::Colour::fromFloatRGBA (1.0f, 1.0f, 1.0f, 0.2f);
    style.sheenColour = juce::Colour::fromFloatRGBA (1.0f, 1.0f, 1.0f, 0.1f);
    style.shadeColour = juce::Colour (0x3d000000);
    style.cornerRadius = 18.0f;
    style.rimWidth = 1.0f;
    return style;
}

void drawPanel (juce::Graphics& g, juce::Rectangle<float> bounds, const PanelStyle& style)
{
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();

    juce::Path shape;
    shape.addRoundedRectangle (bounds, style.cornerRadius);

    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (shape);

    for (const auto& shadow : { style.primaryShadow, style.secondaryShadow })
        drawSoftShadow (g, bounds, style.cornerRadius, shadow.colour, shadow.radius, shadow.spread, shadow.offsetY);

    g.setGradientFill (juce::ColourGradient (style.fillTop, x, y, style.fillBottom, x, y + h, false));
    g.fillRoundedRectangle (bounds, style.cornerRadius);

    const auto x1 = x + 1.5f, y1 = y + 1.5f;
    const auto w1 = juce::jmax (w - 3.0f, 0.0f), h1 = juce::jmax (h - 3.0f, 0.0f);
    const auto cx = x1 + w1 / 2.0f;

    const auto sheenHeight = juce::jmin (h1, 0.46f * h);
    g.setGradientFill (juce::ColourGradient (style.sheenColour, cx, y1,
                                             style.sheenColour.withAlpha (0.0f), cx, y1 + sheenHeight, false));
    g.fillRect (juce::Rectangle<float> (x1, y1, w1, sheenHeight));

    const auto shadeHeight = juce::jmin (h1, 0.52f * h);
    const auto shadeTop = y1 + h1 - shadeHeight;
    g.setGradientFill (juce::ColourGradient (style.shadeColour.withAlpha (0.0f), cx, shadeTop,
                                             style.shadeColour, cx, shadeTop + shadeHeight, false));
    g.fillRect (juce::Rectangle<float> (x1, shadeTop, w1, shadeHeight));

    g.setColour (style.rimColour);
    g.drawRoundedRectangle (juce::Rectangle<float> (x + 0.5f, y + 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f)),
                            style.cornerRadius, style.rimWidth);
}

void drawSoftShadow (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerRadius,
                     juce::Colour colour, int radius, float spread, float offsetY)
{
    if (colour.getAlpha() == 0)
        return;

    const auto width = juce::jmax (1, juce::roundToInt (juce::jmax (bounds.getWidth() + 2.0f * spread, 0.0f)));
    const auto height = juce::jmax (1, juce::roundToInt (juce::jmax (bounds.getHeight() + 2.0f * spread, 0.0f)));
    const auto& image = getCachedShadow (width, height, cornerRadius, colour, radius);
    const auto margin = shadowMargin (juce::jmax (radius, minShadowRadius));

    const auto left = juce::roundToInt (bounds.getX() - spread) - margin;
    const auto top = juce::roundToInt (bounds.getY() - spread + offsetY) - margin;

    if (image.isValid() && ! g.isClipEmpty())
        g.drawImageAt (image, left, top);
}

const juce::Image& getCachedShadow (int width, int height, float cornerRadius, juce::Colour colour, int radius)
{
    width = juce::jmax (1, width);
    height = juce::jmax (1, height);
    radius = juce::jmax (minShadowRadius, radius);

    const ShadowKey key { width, height, juce::roundToInt (cornerRadius * 100.0f), radius, colour.getARGB() };
    auto& cache = shadowCache();

    if (const auto found = cache.find (key); found != cache.end())
        return found->second;

    return cache.emplace (key, renderShadowImage (width, height, cornerRadius, colour, radius)).first->second;
}

juce::Image renderShadowImage (int width, int height, float cornerRadius, juce::Colour colour, int radius)
{
    width = juce::jmax (1, width);
    height = juce::jmax (1, height);
    const auto margin = shadowMargin (radius);

    juce::Image image (juce::Image::ARGB, width + 2 * margin, height + 2 * margin, true);

    {
        juce::Graphics g (image);
        g.setColour (colour);
        g.fillRoundedRectangle (juce::Rectangle<float> (static_cast<float> (margin), static_cast<float> (margin),
                                                        static_cast<float> (width), static_cast<float> (height)),
                                cornerRadius);
    }

    if (image.getWidth() > 0 && image.getHeight() > 0 && radius > 0)
        stackBlur (image, juce::jlimit (minShadowRadius, maxBlurRadius, radius));

    return image;
}

void stackBlur (juce::Image& image, int radius)
{
    if (! image.isValid() || radius < 1)
        return;

    radius = juce::jmin (radius, maxBlurRadius);

    switch (image.getFormat())
    {
        case juce::Image::RGB:            stackBlurChannels<3> (image, radius); break;
        case juce::Image::ARGB:           stackBlurChannels<4> (image, radius); break;
        case juce::Image::SingleChannel:  stackBlurChannels<1> (image, radius); break;
        case juce::Image::UnknownFormat:
        default:                          break;
    }
}

size_t getShadowCacheSize()
{
    return shadowCache().size();
}
