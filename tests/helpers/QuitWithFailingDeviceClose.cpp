// Runs the standalone program's session on the settings folder given, playing through an audio device
// that fails as a device whose server went away or froze does, and quits as the program quits; GAIN
// is set to 0.3 by work that ends with the editor (as a generator run does), so the saved state shows
// that the editor went before the state was taken. The device's stop and close say "closing" and then, by the mode given: "blocks" wait
// for ever; "crashes" abort the process; "frozen" wait for the device's thread, which stopped calling
// back and stays inside the device. Says "playing" once the device called back and "quitting" before
// the quit, which ends the process itself.
#include "engine/processor/AmbrelProcessor.h"
#include "standalone/StandaloneSession.h"
#include "standalone/StandaloneSettings.h"
#include "support/MessagePump.h"
#include "support/XErrorTolerance.h"

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <thread>

#include <unistd.h>

namespace
{
    enum class Failure { blocks, crashes, frozen };

    constexpr int sampleRate = 48000, blockSize = 256;

    [[noreturn]] void hangForEver()
    {
        for (;;)
            ::pause();
    }

    class FailingDevice : public juce::AudioIODevice
    {
    public:
        explicit FailingDevice (Failure howItFails) : juce::AudioIODevice ("Failing output", "Failing"), failure (howItFails) {}
        ~FailingDevice() override { close(); }

        juce::StringArray getOutputChannelNames() override { return { "Left", "Right" }; }
        juce::StringArray getInputChannelNames() override { return {}; }
        juce::Array<double> getAvailableSampleRates() override { return { (double) sampleRate }; }
        juce::Array<int> getAvailableBufferSizes() override { return { blockSize }; }
        int getDefaultBufferSize() override { return blockSize; }

        juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override
        {
            opened = true;
            return {};
        }

        void close() override { fail(); }
        bool isOpen() override { return opened; }

        void start (juce::AudioIODeviceCallback* callback) override
        {
            callback->audioDeviceAboutToStart (this);
            playing = true;
            // The device's own thread, as a driver's: it lives as long as the process.
            std::thread ([this, callback] { run (*callback); }).detach();
        }

        void stop() override { fail(); }
        bool isPlaying() override { return playing; }
        juce::String getLastError() override { return {}; }
        int getCurrentBufferSizeSamples() override { return blockSize; }
        double getCurrentSampleRate() override { return sampleRate; }
        int getCurrentBitDepth() override { return 32; }
        juce::BigInteger getActiveOutputChannels() const override { return 3; }
        juce::BigInteger getActiveInputChannels() const override { return 0; }
        int getOutputLatencyInSamples() override { return 0; }
        int getInputLatencyInSamples() override { return 0; }

        static inline std::atomic<int> callbacks { 0 };

    private:
        void run (juce::AudioIODeviceCallback& callback)
        {
            juce::AudioBuffer<float> outputs (2, blockSize);
            for (;;)
            {
                callback.audioDeviceIOCallbackWithContext (nullptr, 0, outputs.getArrayOfWritePointers(), 2, blockSize, {});
                // A frozen server leaves the thread inside the driver for good after a while.
                if (++callbacks > 20 && failure == Failure::frozen)
                    hangForEver();
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }
        }

        void fail()
        {
            std::cout << "closing" << std::endl;
            if (failure == Failure::crashes)
                std::abort();
            hangForEver();
        }

        const Failure failure;
        bool opened = false;
        std::atomic<bool> playing { false };
    };

    class FailingDeviceType : public juce::AudioIODeviceType
    {
    public:
        explicit FailingDeviceType (Failure howItFails) : juce::AudioIODeviceType ("Failing"), failure (howItFails) {}

        void scanForDevices() override {}
        juce::StringArray getDeviceNames (bool wantInputNames) const override
        {
            return wantInputNames ? juce::StringArray() : juce::StringArray { "Failing output" };
        }
        int getDefaultDeviceIndex (bool) const override { return 0; }
        int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override { return device != nullptr && ! asInput ? 0 : -1; }
        bool hasSeparateInputsAndOutputs() const override { return true; }
        juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String&) override
        {
            return outputName.isNotEmpty() ? new FailingDevice (failure) : nullptr;
        }

    private:
        const Failure failure;
    };

    // Work the editor holds, whose last change lands as the editor goes.
    class ChangeWhenTheEditorGoes : private juce::ComponentListener
    {
    public:
        ChangeWhenTheEditorGoes (juce::Component& editor, juce::RangedAudioParameter& parameterToSet, float valueToSet)
            : parameter (parameterToSet), value (valueToSet)
        {
            editor.addComponentListener (this);
        }

    private:
        void componentBeingDeleted (juce::Component&) override { parameter.setValueNotifyingHost (parameter.convertTo0to1 (value)); }

        juce::RangedAudioParameter& parameter;
        const float value;
    };

    std::optional<Failure> failureNamed (const juce::String& mode)
    {
        if (mode == "blocks")
            return Failure::blocks;
        if (mode == "crashes")
            return Failure::crashes;
        if (mode == "frozen")
            return Failure::frozen;
        return std::nullopt;
    }
}

int main (int argc, char** argv)
{
    const auto failure = argc == 3 ? failureNamed (argv[2]) : std::nullopt;
    if (! failure)
        return 2;
    // A quit that hangs ends here instead of outliving the test that started it.
    ::alarm (120);
    tolerateXErrors();
    const juce::ScopedJuceInitialiser_GUI juce;
    auto options = StandaloneSettings::fileOptions();
    options.folderName = juce::String::fromUTF8 (argv[1]);
    auto session = std::make_unique<StandaloneSession> ("Ambrel", StandaloneSettings::open (options));

    auto& devices = session->getWindow().getDeviceManager();
    devices.addAudioDeviceType (std::make_unique<FailingDeviceType> (*failure));
    devices.setCurrentAudioDeviceType ("Failing", true);
    if (! pumpMessagesUntil ([] { return FailingDevice::callbacks > 20; }, 30000))
        return 3;
    std::cout << "playing" << std::endl;

    auto& processor = dynamic_cast<AmbrelProcessor&> (session->getProcessor());
    auto* editor = processor.getActiveEditor();
    if (editor == nullptr)
        return 4;
    const ChangeWhenTheEditorGoes work (*editor, *processor.parameters.getParameter ("GAIN"), 0.3f);
    std::cout << "quitting" << std::endl;
    session->saveAndEndProcess();
}
