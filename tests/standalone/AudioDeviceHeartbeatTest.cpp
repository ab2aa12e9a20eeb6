#include "standalone/AudioDeviceHeartbeat.h"

#include <gtest/gtest.h>

// A device counts as stuck only while it is started and has been silent for longer than a device
// that answers can be; its callbacks leave silence in the outputs they are given.
TEST (AudioDeviceHeartbeatTest, OnlyAStartedDeviceSilentForLongIsStuck)
{
    constexpr auto limit = AudioDeviceHeartbeat::silenceOfAStuckDevice;
    AudioDeviceHeartbeat heartbeat;
    const auto now = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (heartbeat.isStuck (now + 10 * limit)) << "never started";

    heartbeat.audioDeviceAboutToStart (nullptr);
    float left[4] = { 1, 1, 1, 1 }, right[4] = { 1, 1, 1, 1 };
    float* outputs[] = { left, nullptr, right };
    heartbeat.audioDeviceIOCallbackWithContext (nullptr, 0, outputs, 3, 4, {});
    const auto call = juce::Time::getMillisecondCounter();
    EXPECT_EQ (left[3] + right[0], 0.0f);
    EXPECT_FALSE (heartbeat.isStuck (call + limit - 100)) << "within the limit";
    EXPECT_TRUE (heartbeat.isStuck (call + limit + 100)) << "silent past the limit";

    heartbeat.audioDeviceStopped();
    EXPECT_FALSE (heartbeat.isStuck (call + 10 * limit)) << "stopped";
}
