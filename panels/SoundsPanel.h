#pragma once

#include "content/PackImports.h"
#include "panels/OverlayPanel.h"
#include "panels/SoundsCatalog.h"

#include <utility>

class AmbrelProcessor;

// The "Get Sounds" overlay: lists the catalogue of free instrument packs, downloads the plain
// archives, opens the web pages of the others, and takes a pasted archive address. The processor's
// pack imports run the download and turn the finished pack into presets, through the instrument
// library or the kit import, whether or not the panel is still there; the panel shows how it went.
class SoundsPanel : public OverlayPanel,
                    private PackImports::Listener
{
public:
    // One row per catalogue entry; tests pass a catalogue of their own, pointing at local servers.
    explicit SoundsPanel (AmbrelProcessor& processor, const std::vector<CatalogItem>& catalog = getCatalog());
    ~SoundsPanel() override;

    // Called after a pack was installed, so the editor can list the new presets and zones.
    std::function<void()> onInstalled;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // For tests and the screenshots: the rows as the user sees them.
    int getNumRows() const noexcept { return (int) rows.size(); }
    juce::String getRowName (int row) const { return rows[(size_t) row].nameLabel->getText(); }
    juce::TextButton& getRowButton (int row) { return *rows[(size_t) row].button; }
    juce::Label& getRowState (int row) { return *rows[(size_t) row].stateLabel; }
    juce::TextEditor& getUrlEditor() noexcept { return urlEditor; }
    juce::TextButton& getAddUrlButton() noexcept { return addUrlButton; }
    juce::Label& getStatusLabel() noexcept { return statusLabel; }

    // The pack folder a pasted archive address unpacks into.
    static juce::String folderFromAddress (const juce::String& address);

private:
    struct CatalogRow
    {
        CatalogItem item;
        std::unique_ptr<juce::TextButton> button;
        std::unique_ptr<juce::Label> nameLabel, stateLabel;
    };

    juce::Rectangle<int> getBoxBounds() const override;
    void buildRows (const std::vector<CatalogItem>& catalog);
    void addressEdited();
    void startDownload (const juce::String& address, const juce::String& folder, juce::TextButton* button,
                        juce::Label* label, const CatalogItem& item);
    void addCustomUrl();
    void packFinished (const PackImports::Pack& pack, const PackImports::Outcome& outcome) override;
    std::pair<juce::TextButton*, juce::Label*> controlsOf (const juce::String& folder);
    static void showBusy (juce::TextButton& button, juce::Label& label);
    void showResult (const juce::String& result, juce::TextButton* button, juce::Label* label);
    void showWhatWasMade (const juce::String& made, bool nothingNew, const juce::String& packName, juce::Label* label);

    AmbrelProcessor& processor;
    juce::TextButton closeButton { "Close" }, addUrlButton { "Add URL" };
    juce::TextEditor urlEditor;
    juce::Label statusLabel;
    juce::Viewport viewport;
    juce::Component rowsHolder;
    std::vector<CatalogRow> rows;
    // The pack folder of the last pasted address this panel downloaded: its outcome shows on the address line.
    juce::String pastedFolder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundsPanel)
};
