#include "engine/ParameterLayout.h"
#include "engine/VortaneAudioProcessor.h"

#include <gtest/gtest.h>

TEST (ParameterLayout, smoke)
{
    VortaneAudioProcessor processor;
    EXPECT_EQ (processor.getParameters().size(), 14);
}
