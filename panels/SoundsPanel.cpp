/*
 * Builds the "Get Sounds" overlay: one row per catalogue entry, each with a name label, a state
 * label and a button, plus an address line for a pasted archive address. A click on a
 * direct-download row or on Add URL goes through startDownload, which marks the controls busy and
 * hands the pack to the processor's pack imports. The panel listens to those imports; packFinished
 * finds the controls by pack folder through controlsOf and reports the outcome through showResult
 * and showWhatWasMade. pastedFolder links a pasted download to the address line until its outcome
 * is claimed. Web-page rows only open their page in the browser.
 */
#include "panels/SoundsPanel.h"

#include "content/PackDownload.h"
#include "content/PackDownloadFiles.h"
#include "engine/processor/AmbrelProcessor.h"
#include "presets/ControlCharacters.h"

#include <cctype>

namespace
{
    constexpr juce::uint32 buttonColour = 0xff2a2018;
    constexpr juce::uint32 buttonTextColour = 0xffe7c878;
    constexpr juce::uint32 openLicenceColour = 0xffcdbb95;
    constexpr juce::uint32 otherLicenceColour = 0xffd08a55;
    constexpr juce::uint32 goodStateColour = 0xff7a9a6a;
    constexpr juce::uint32 failedStateColour = 0xffbb6644;
    constexpr juce::uint32 noAddressColour = 0xff77726a;
    constexpr int rowHeight = 34;

    // Built from explicit UTF-8 bytes, so the non-ASCII character after "Open" reaches the button
    // intact whatever the source encoding.
    const juce::String openPageText = juce::String (juce::CharPointer_UTF8 ("Open \xe2\x86\x97"));

    void styleButton (juce::TextButton& button)
    {
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (buttonColour));
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (buttonTextColour));
        button.setColour (juce::TextButton::textColourOnId, juce::Colour (buttonTextColour));
    }

    // The category heading goes only on the first row of a run of equal categories, so the
    // catalogue's fixed order keeps each category together: "Piano, A" then "Piano, B" give "PIANO
    // A    [L, ~12 MB]" and "B    [L, ~12 MB]".
    juce::String rowText (const CatalogItem& item, const CatalogItem* previous)
    {
        juce::String text;
        if (previous == nullptr || previous->category != item.category)
            text << item.category.toUpperCase() << "   ";
        return text << item.name << "    [" << item.licence << ", ~" << item.sizeMB << " MB]";
    }

    const juce::String notAWebAddress = "Only http:// and https:// addresses can be downloaded.";

    bool isWebAddress (const juce::String& address)
    {
        return address.startsWithIgnoreCase ("http://") || address.startsWithIgnoreCase ("https://");
    }

    // An address's path segment with its %XX escapes decoded ("Fl%C3%BCgel" names "Flügel"); as it
    // stands when the bytes it escapes are not UTF-8. An escaped zero byte is left out.
    juce::String percentDecoded (const juce::String& segment)
    {
        const auto text = segment.toStdString();
        std::string bytes;
        for (size_t i = 0; i < text.size(); ++i)
        {
            // An escape needs both characters after the '%' to exist and be hex digits; a trailing
            // "%2" or a "%zz" is copied as it stands.
            const auto escape = text[i] == '%' && i + 2 < text.size()
                             && std::isxdigit ((unsigned char) text[i + 1]) && std::isxdigit ((unsigned char) text[i + 2]);
            // Two hex digits give a byte from 0 to 255; the index then skips them, so "%41b"
            // yields "Ab".
            const auto byte = escape ? (char) std::stoi (text.substr (i + 1, 2), nullptr, 16) : text[i];
            i += escape ? 2 : 0;
            if (byte != 0)
                bytes += byte;
        }
        // A lone "%FF" decodes to a byte that is not valid UTF-8, so the whole segment comes back
        // still escaped.
        if (! juce::CharPointer_UTF8::isValidString (bytes.data(), (int) bytes.size()))
            return segment;
        return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
    }

    // The framework hands the address to the desktop's opener; only a secure web page goes there.
    bool canOpenInBrowser (const juce::String& address)
    {
        return address.startsWithIgnoreCase ("https://");
    }

    // "A", "A and B", "A, B and C", "A, B, C and 4 more".
    juce::String listOf (const std::set<juce::String>& names)
    {
        constexpr size_t namesShown = 3;
        juce::StringArray shown;
        // std::set keeps the names sorted, so the first three in order are shown: {A, B, C, D, E}
        // gives "A, B, C and 2 more".
        for (auto name = names.begin(); name != names.end() && (size_t) shown.size() < namesShown; ++name)
            shown.add (*name);
        if (names.size() > namesShown)
            return shown.joinIntoString (", ") + " and " + juce::String (names.size() - namesShown) + " more";
        // Two or three names join with commas and put "and" before the last: {A, B} gives "A and
        // B". One name gives just "A", and an empty set gives an empty string.
        if (shown.size() > 1)
            return shown.joinIntoString (", ", 0, shown.size() - 1) + " and " + shown[shown.size() - 1];
        return shown.joinIntoString ({});
    }

    // "made the preset A", "made the presets A and B".
    juce::String presetsMadeText (const std::set<juce::String>& names)
    {
        return (names.size() == 1 ? "made the preset " : "made the presets ") + listOf (names);
    }

    // Why a pack whose download went well made no new preset.
    juce::String noNewPresetReason (const InstrumentLibrary::PackOutcome& outcome)
    {
        const auto& existing = outcome.existingPresets;
        // Presets that already exist outrank an SFZ error as the reason, even when both are
        // present.
        if (existing.size() == 1)
            return "its instrument already has the preset " + *existing.begin();
        if (existing.size() > 1)
            return "its instruments already have the presets " + listOf (existing);
        if (outcome.firstError.isNotEmpty())
            return "its SFZ instrument gave no sound (" + outcome.firstError + ")";
        return "its SFZ instruments gave no preset";
    }
}

SoundsPanel::SoundsPanel (AmbrelProcessor& processorToUse, const std::vector<CatalogItem>& catalog)
    : OverlayPanel ("Get Sounds"), processor (processorToUse)
{
    // onClose is optional; without it the button does nothing.
    closeButton.onClick = [this] { if (onClose != nullptr) onClose(); };
    urlEditor.setTextToShowWhenEmpty ("Paste any SFZ .zip/.7z/.tar.xz URL...", juce::Colour (0xff7a6a4a));
    urlEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff15100c));
    urlEditor.setColour (juce::TextEditor::textColourId, juce::Colour (0xffd0b880));
    urlEditor.onTextChange = [this] { addressEdited(); };
    addUrlButton.onClick = [this] { addCustomUrl(); };
    styleButton (closeButton);
    styleButton (addUrlButton);
    statusLabel.setColour (juce::Label::textColourId, juce::Colour (0xff9a8255));
    statusLabel.setFont (juce::Font (11.0f));
    // Not owned by the viewport: rowsHolder is a member and is destroyed with the panel.
    viewport.setViewedComponent (&rowsHolder, false);
    // Vertical scroll bar only; the rows are laid out to fit the width.
    viewport.setScrollBarsShown (true, false);

    for (auto* component : std::initializer_list<juce::Component*> { &closeButton, &urlEditor, &addUrlButton, &statusLabel, &viewport })
        addAndMakeVisible (component);

    buildRows (catalog);
    // Paired with the removal in the destructor, so imports that outlive the panel never call back
    // into it.
    processor.getPackImports().addListener (this);
}

SoundsPanel::~SoundsPanel()
{
    processor.getPackImports().removeListener (this);
}

juce::Rectangle<int> SoundsPanel::getBoxBounds() const
{
    return centredBox (820, 660, 36, 30);
}

void SoundsPanel::buildRows (const std::vector<CatalogItem>& catalog)
{
    for (size_t i = 0; i < catalog.size(); ++i)
    {
        CatalogRow row;
        // The row keeps its own copy of the item, so the panel does not hold on to the catalogue
        // it was given.
        row.item = catalog[i];
        const auto& item = row.item;

        row.nameLabel = std::make_unique<juce::Label> ("", rowText (item, i > 0 ? &catalog[i - 1] : nullptr));
        row.nameLabel->setFont (juce::Font (13.0f));
        row.nameLabel->setColour (juce::Label::textColourId, juce::Colour (item.openLicence ? openLicenceColour : otherLicenceColour));

        row.stateLabel = std::make_unique<juce::Label>();
        row.stateLabel->setFont (juce::Font (11.0f));
        row.stateLabel->setColour (juce::Label::textColourId, juce::Colour (goodStateColour));
        row.stateLabel->setJustificationType (juce::Justification::centredRight);

        row.button = std::make_unique<juce::TextButton>();
        styleButton (*row.button);
        // Raw pointers into the unique_ptrs stay valid when rows is moved into the vector or
        // reallocates, which lets the click lambda and controlsOf use them.
        auto* button = row.button.get();
        auto* label = row.stateLabel.get();
        // Web-page entries only open their page; the button is disabled unless the address is
        // https, so an empty or http address can't be clicked.
        if (! item.directDownload)
        {
            button->setButtonText (openPageText);
            button->onClick = [address = item.url] { juce::URL (address).launchInDefaultBrowser(); };
            button->setEnabled (canOpenInBrowser (item.url));
        }
        else
        {
            // Checked once when the panel is built: an installed pack shows "Installed" and stays
            // disabled, as does an entry without an address.
            const auto installed = AmbrelProcessor::isPackInstalled (item.folder);
            button->setButtonText (installed ? "Installed" : "Download");
            button->setEnabled (! installed && item.url.isNotEmpty());
            button->onClick = [this, item, button, label] { startDownload (item.url, item.folder, button, label, item); };
            // A download an earlier editor started goes on, and this panel shows its outcome.
            if (processor.getPackImports().isBusy (item.folder))
                showBusy (*button, *label);
        }
        // An entry without an address shows "no address" in grey in place of any state.
        if (item.url.isEmpty())
        {
            label->setColour (juce::Label::textColourId, juce::Colour (noAddressColour));
            label->setText ("no address", juce::dontSendNotification);
        }

        rowsHolder.addAndMakeVisible (*row.nameLabel);
        rowsHolder.addAndMakeVisible (*row.stateLabel);
        rowsHolder.addAndMakeVisible (*row.button);
        rows.push_back (std::move (row));
    }
}

void SoundsPanel::startDownload (const juce::String& address, const juce::String& folder, juce::TextButton* button,
                                 juce::Label* label, const CatalogItem& item)
{
    // An empty address or a folder name that is not a plain name reports the error on the label
    // and leaves the button as it was.
    if (address.isEmpty() || ! PackDownload::isPlainFolderName (folder))
    {
        label->setText (PackDownload::badAddress, juce::dontSendNotification);
        return;
    }

    showBusy (*button, *label);
    // Set before the start, so controlsOf can send the outcome of this folder to the address line.
    if (label == &statusLabel)
        pastedFolder = folder;
    // The pasted address passes an empty CatalogItem: no name or catalogue address, not a drum
    // kit, not open-licensed. A start that is refused shows as a failure with Retry.
    if (! processor.getPackImports().start ({ address, folder, item.name, item.url, item.drumKit, item.openLicence }))
        showResult (PackDownload::couldNotStart, button, label);
}

void SoundsPanel::showBusy (juce::TextButton& button, juce::Label& label)
{
    // Disabled so a second click can't start the same pack again while it runs.
    button.setEnabled (false);
    button.setButtonText ("...");
    label.setColour (juce::Label::textColourId, juce::Colour (goodStateColour));
    label.setText ("downloading...", juce::dontSendNotification);
}

// The controls of the download into the folder: the address line's for the pasted address this panel
// started, else the row of the catalogue entry; none for an address an earlier editor started.
std::pair<juce::TextButton*, juce::Label*> SoundsPanel::controlsOf (const juce::String& folder)
{
    // The pasted download is checked first and then forgotten, so a later outcome for the same
    // folder goes to a catalogue row or to no controls at all.
    if (folder == pastedFolder)
    {
        pastedFolder = {};
        return { &addUrlButton, &statusLabel };
    }
    // Only direct-download rows can match, since only they start downloads.
    for (auto& row : rows)
        if (row.item.directDownload && row.item.folder == folder)
            return { row.button.get(), row.stateLabel.get() };
    // Both pointers null: the caller updates no controls.
    return {};
}

void SoundsPanel::packFinished (const PackImports::Pack& pack, const PackImports::Outcome& outcome)
{
    const auto [button, label] = controlsOf (pack.folder);
    // No controls: a pasted download this panel did not start, or one whose outcome was already
    // claimed.
    if (button == nullptr)
    {
        // The new presets are listed all the same.
        if (outcome.error.isEmpty() && onInstalled != nullptr)
            onInstalled();
        return;
    }

    // showResult sets the button and short state first; on success a detail sentence follows on
    // the status line.
    showResult (outcome.error, button, label);
    if (outcome.error.isNotEmpty())
        return;
    // A drum kit reports pads, for example "12 of 14 instruments became pads", or that its kit
    // preset already existed; any other pack reports the presets written or why none was written.
    if (pack.drumKit && outcome.kit.existingPreset.isNotEmpty())
        showWhatWasMade ("no new preset, its kit already has the preset " + outcome.kit.existingPreset, true, pack.name, label);
    else if (pack.drumKit)
        showWhatWasMade (juce::String (outcome.kit.pads) + " of " + juce::String (outcome.kit.instruments) + " instruments became pads",
                         false, pack.name, label);
    else if (outcome.library.presetsWritten.empty())
        showWhatWasMade ("no new preset, " + noNewPresetReason (outcome.library), true, pack.name, label);
    else
        showWhatWasMade (presetsMadeText (outcome.library.presetsWritten), false, pack.name, label);
}

void SoundsPanel::showResult (const juce::String& result, juce::TextButton* button, juce::Label* label)
{
    // An empty result means success, and onInstalled runs so the new presets can be listed.
    if (result.isEmpty())
    {
        button->setButtonText ("Installed");
        button->setEnabled (false);
        label->setColour (juce::Label::textColourId, juce::Colour (goodStateColour));
        label->setText ("installed", juce::dontSendNotification);
        if (onInstalled != nullptr)
            onInstalled();
    }
    else
    {
        // Retry keeps the button's onClick, so a row restarts the same download and Add URL reads
        // the address line again.
        button->setButtonText ("Retry");
        button->setEnabled (true);
        label->setColour (juce::Label::textColourId, juce::Colour (failedStateColour));
        label->setText (result, juce::dontSendNotification);
    }
}

// The row's label has room for a word; the whole sentence goes on the status line under the address.
void SoundsPanel::showWhatWasMade (const juce::String& made, bool nothingNew, const juce::String& packName, juce::Label* label)
{
    const juce::Colour colour (nothingNew ? failedStateColour : goodStateColour);
    const auto fromPastedAddress = label == &statusLabel;
    // Only a "nothing new" outcome overwrites a row's short "installed"; the address line always
    // gets the full sentence below.
    if (nothingNew && ! fromPastedAddress)
    {
        label->setColour (juce::Label::textColourId, colour);
        label->setText ("no new preset", juce::dontSendNotification);
    }
    statusLabel.setColour (juce::Label::textColourId, colour);
    // Prefixed by the pack name for a row and by "installed" for a pasted address, for example
    // "Strings: made the presets A and B".
    statusLabel.setText ((fromPastedAddress ? juce::String ("installed") : packName) + ": " + made, juce::dontSendNotification);
}

juce::String SoundsPanel::folderFromAddress (const juce::String& address)
{
    // The path's segments after the host; a last one that names nothing gives way to the one before.
    const auto path = address.upToFirstOccurrenceOf ("?", false, false)
                          .fromFirstOccurrenceOf ("://", false, false).fromFirstOccurrenceOf ("/", false, false);
    juce::StringArray segments;
    for (const auto& segment : juce::StringArray::fromTokens (path, "/", ""))
        segments.add (percentDecoded (segment));
    static const juce::StringArray namelessSegments { "", "download", "downloads", "dl", "get", "file", "raw" };
    while (segments.size() > 1 && namelessSegments.contains (segments[segments.size() - 1], true))
        segments.remove (segments.size() - 1);

    // With no segments, the out-of-range index reads as an empty string, which ends up as
    // "Custom".
    auto name = segments[segments.size() - 1];
    // Only the last extension goes: "Flügel.tar.xz" becomes "Flügel.tar" and then "Flügel";
    // "a.b.zip" becomes "a.b".
    if (name.containsChar ('.'))
        name = name.upToLastOccurrenceOf (".", false, false);
    // x.tar.xz names the pack x.
    if (name.endsWithIgnoreCase (".tar"))
        name = name.dropLastCharacters (4);
    // Counted in bytes, which is what the file system counts, before the endings are looked at.
    name = PackDownloadFiles::cutToBytes (juce::File::createLegalFileName (ControlCharacters::removeAll (name)),
                                          PackDownloadFiles::maxFolderNameBytes);
    // Dots alone name no folder at all: the download refuses them.
    if (name.isNotEmpty() && name.containsOnly ("."))
        return name;
    // Never a hidden name or one of the download's own files beside the pack (".x.lock", "x.pkg").
    for (auto changed = true; changed;)
    {
        // Repeats until no pass changes anything, because removing one ending or leading character
        // can expose another: "..x" loses a dot per pass and becomes "x".
        changed = false;
        for (const auto& suffix : PackDownload::ownSuffixes)
            if (name.endsWithIgnoreCase (suffix))
                name = name.dropLastCharacters (suffix.length()), changed = true;
        if (name.startsWithChar ('.') || name.startsWithChar (' '))
            name = name.substring (1), changed = true;
    }
    // Trimmed after the loop, since cutting or dropping characters can leave trailing spaces.
    name = name.trim();
    // A name left empty falls back to "Custom".
    return name.isEmpty() ? juce::String ("Custom") : name;
}

// A new address is a new pack: what the button said about the last one no longer applies.
void SoundsPanel::addressEdited()
{
    // Only a finished result is reset; a running download keeps "..." and stays disabled.
    if (addUrlButton.getButtonText() == "Installed" || addUrlButton.getButtonText() == "Retry")
    {
        addUrlButton.setButtonText ("Add URL");
        addUrlButton.setEnabled (true);
    }
}

void SoundsPanel::addCustomUrl()
{
    // Trimmed, so surrounding spaces from a paste neither fail the scheme check nor reach the
    // download.
    const auto address = urlEditor.getText().trim();
    if (! isWebAddress (address))
    {
        statusLabel.setColour (juce::Label::textColourId, juce::Colour (failedStateColour));
        statusLabel.setText (notAWebAddress, juce::dontSendNotification);
        return;
    }
    // A name that another pack or the user's own folder holds gets a free variant.
    const auto folder = PackDownload::freeFolderName (AmbrelProcessor::getInstrumentsFolder(), folderFromAddress (address), address);
    startDownload (address, folder, &addUrlButton, &statusLabel, CatalogItem {});
}

void SoundsPanel::paint (juce::Graphics& g)
{
    // Dims the whole panel behind the box, then fills the box with a vertical gradient.
    g.fillAll (juce::Colour (0xd2000000));
    const auto box = getBoxBounds().toFloat();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff241a12), box.getX(), box.getY(),
                                             juce::Colour (0xff0f0b08), box.getX(), box.getBottom(), false));
    g.fillRoundedRectangle (box, 12.0f);
    g.setColour (juce::Colour (0xffd4a555));
    // Inset by 1.5 so the 2-pixel stroke lies within the filled rounded box.
    g.drawRoundedRectangle (box.reduced (1.5f), 12.0f, 2.0f);

    const auto b = getBoxBounds();
    g.setColour (juce::Colour (0xffe7c878));
    g.setFont (juce::Font (20.0f, juce::Font::bold));
    g.drawText ("Get Sounds  -  free instrument downloads", b.getX() + 22, b.getY() + 14, b.getWidth() - 44, 26,
                juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0xff8a7350));
    g.setFont (juce::Font (12.0f));
    g.drawText ("Downloads install to your user folder and become presets. We host nothing.", b.getX() + 22,
                b.getY() + 38, b.getWidth() - 44, 16, juce::Justification::centredLeft, true);
}

void SoundsPanel::resized()
{
    const auto box = getBoxBounds();
    const auto x = box.getX() + 22;
    // Clamped at zero, so a box smaller than its 22-pixel margins gives empty bounds rather than
    // negative ones.
    const auto innerWidth = juce::jmax (box.getWidth() - 44, 0);
    const auto innerHeight = juce::jmax (box.getHeight() - 44, 0);

    closeButton.setBounds (box.getRight() - 90, box.getBottom() - 38, 74, 26);

    // Leaves 54 pixels for the title and subtitle that paint draws, ending at 38 + 16 below the
    // box's top.
    const auto head = juce::jmin (innerHeight, 54);
    const auto urlY = box.getY() + 22 + head;
    const auto urlHeight = juce::jmin (innerHeight - head, 28);
    const auto addWidth = juce::jmin (innerWidth, 86);
    addUrlButton.setBounds (x + innerWidth - addWidth, urlY, addWidth, urlHeight);
    urlEditor.setBounds (x, urlY, juce::jmax (0, innerWidth - addWidth - 6), urlHeight);

    const auto rest = innerHeight - head - urlHeight;
    const auto statusHeight = juce::jmin (rest, 16);
    statusLabel.setBounds (x, urlY + urlHeight, innerWidth, statusHeight);
    const auto gap = juce::jmin (juce::jmax (rest - statusHeight, 0), 6);
    const auto viewportY = urlY + urlHeight + statusHeight + gap;
    // The viewport stops 40 pixels above the inner bottom, leaving the strip the close button sits
    // in at the box's bottom minus 38.
    viewport.setBounds (x, viewportY, innerWidth, juce::jmax (0, box.getY() + 22 + innerHeight - 40 - viewportY));

    const auto holderWidth = innerWidth - 12;
    // 34 pixels per row plus 4 above and 4 below: 102 rows give 3476.
    rowsHolder.setSize (holderWidth, rowHeight * (int) rows.size() + 8);
    for (size_t k = 0; k < rows.size(); ++k)
    {
        const auto y = 4 + rowHeight * (int) k;
        // The button hugs the right edge with up to 96 pixels, the state label takes up to 150 to
        // its left, and the name gets the rest. For a holder 764 wide: button at 664, state at
        // 514, name 510 wide.
        const auto buttonWidth = juce::jmin (holderWidth - 8, 96);
        const auto stateWidth = juce::jmin (holderWidth - buttonWidth - 8, 150);
        const auto buttonX = holderWidth - buttonWidth - 4;
        rows[k].button->setBounds (buttonX, y + 3, buttonWidth, 24);
        rows[k].stateLabel->setBounds (buttonX - stateWidth, y, stateWidth, 30);
        rows[k].nameLabel->setBounds (4, y, juce::jmax (0, buttonX - stateWidth - 4), 30);
    }
}
