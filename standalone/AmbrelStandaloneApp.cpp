// The standalone program: one StandaloneSession, the framework's window around the instrument with
// settings that StandaloneSettings chose, from start to quit.
#include "standalone/QuitSignals.h"
#include "standalone/StandaloneSession.h"
#include "standalone/StandaloneSettings.h"

namespace
{
    class AmbrelStandaloneApp : public juce::JUCEApplication
    {
    public:
        const juce::String getApplicationName() override { return JucePlugin_Name; }
        const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
        bool moreThanOneInstanceAllowed() override { return true; }
        void anotherInstanceStarted (const juce::String&) override {}

        void initialise (const juce::String&) override
        {
            session = std::make_unique<StandaloneSession> (getApplicationName(), StandaloneSettings::open());
            quitSignals = std::make_unique<QuitSignals> ([this] { systemRequestedQuit(); });
        }

        // The session ends the process once everything is saved: the framework's teardown after this
        // (the audio device's close above all) is what a device gone or frozen a moment ago crashes or hangs.
        void shutdown() override
        {
            quitSignals = nullptr;
            if (session != nullptr)
                session->saveAndEndProcess();
        }

        void systemRequestedQuit() override
        {
            // A dialog still open gets a moment to close before the program ends.
            if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            {
                juce::Timer::callAfterDelay (100, [] {
                    if (auto* app = juce::JUCEApplicationBase::getInstance())
                        app->systemRequestedQuit();
                });
            }
            else
            {
                quit();
            }
        }

    private:
        std::unique_ptr<StandaloneSession> session;
        std::unique_ptr<QuitSignals> quitSignals;
    };
}

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new AmbrelStandaloneApp(); }
