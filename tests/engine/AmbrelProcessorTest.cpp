/*
 * Checks that a default processor reports "Ambrel" to the host.
 */
#include "engine/AmbrelProcessor.h"

#include <gtest/gtest.h>

TEST (AmbrelProcessorTest, AnswersTheHost)
{
    AmbrelProcessor processor;
    EXPECT_EQ (processor.getName(), "Ambrel");
}
