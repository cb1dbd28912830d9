#include "editor/dialog/QelModalContent.h"

#include "kit/PanelPainter.h"

namespace QelDialog
{
namespace
{
constexpr float contentCornerRadius = 12.0f;
} // namespace

QelModalContent::QelModalContent()
{
    // The look-and-feel is not installed here: the host takes it, and the content inherits it.
    setOpaque (false);
}

QelModalContent::~QelModalContent() = default;

void QelModalContent::paint (juce::Graphics& g)
{
    auto style = defaultPanelStyle();
    style.cornerRadius = contentCornerRadius;
    drawPanel (g, getLocalBounds().toFloat(), style);
}

bool QelModalContent::acceptsReturnKey() const
{
    return true;
}

void QelModalContent::tick (juce::uint32)
{
}

juce::Component* QelModalContent::keyTarget()
{
    return nullptr;
}
} // namespace QelDialog
