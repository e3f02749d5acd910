#include "ParameterFormatters.h"
#include "ParameterIDs.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

TEST(Formatters, Placeholder)
{
    EXPECT_EQ(fmtPercent(0.0f), "0 %");
}
