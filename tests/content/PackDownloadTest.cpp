/*
 * Tests for installing an instrument pack from an address: PackDownload::downloadPack fetches the
 * archive with curl from a local test server, checks bsdtar's listing of it, and unpacks it into a
 * folder of the Instruments folder. The fixture stages files, turns them into an archive with
 * bsdtar, serves the archive as the server's one reply, and compares the text the download
 * returns: empty on success, otherwise a failure text joined to a reason built by DownloadReason.
 * Helper types reproduce conditions a plain folder cannot. They mount a tiny tmpfs, hold the pack
 * folder's lock from another process, write ustar headers by hand, pause bsdtar after it unpacks,
 * and run the download as a user who is not root. After each failure, listTree snapshots show that
 * nothing was left behind or changed elsewhere.
 */
#include "content/ArchiveListing.h"
#include "content/DownloadReason.h"
#include "content/PackDownload.h"
#include "content/PackDownloadFiles.h"
#include "content/PackFolderClaim.h"
#include "content/InstrumentLibrary.h"
#include "panels/SoundsPanel.h"
#include "platform/ChildProcessRunner.h"
#include "platform/FileKind.h"
#include "support/LocalHttpServer.h"
#include "support/PackFixtures.h"
#include "support/LocalTlsRedirect.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    // A fixed path: every archive here is built with it, and the expected arguments of
    // makeTarArguments name it, so the tests need bsdtar installed exactly there.
    const juce::File bsdtar ("/usr/bin/bsdtar");

    // Loads a whole file, such as an archive to serve or to cut, into a std::string.
    std::string readBytes (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        // The length comes from the block's size and not from a terminating NUL, so archives that
        // hold zero bytes keep every byte.
        return std::string ((const char*) bytes.getData(), bytes.getSize());
    }

    // Every path below the folder (links not followed), for "nothing else changed" checks.
    juce::StringArray listTree (const juce::File& folder, const juce::File& skip)
    {
        // Collects full paths, so two snapshots of the same folder compare equal only when the
        // same entries exist under the same names.
        juce::StringArray paths;
        // Callers pass as skip either the Instruments folder, to watch everything around it, or a
        // pack's lock file, which may outlive its download; the skipped path and all below it are
        // left out.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
            if (! entry.getFile().isAChildOf (skip) && entry.getFile() != skip)
                paths.add (entry.getFile().getFullPathName());
        // Sorted, case-sensitively, so that the order the iterator happens to return entries in
        // cannot make equal trees differ.
        paths.sort (false);
        return paths;
    }

    // A file of that many zeros: written out, or a hole that takes no disk space.
    void writeZeros (const juce::File& file, juce::int64 bytes, bool sparse)
    {
        // FileOutputStream opens an existing file at its end, so the next two steps empty it
        // first; otherwise the zeros would be appended to what was there.
        juce::FileOutputStream out (file);
        out.setPosition (0);
        out.truncate();
        if (sparse)
        {
            // Flushed so that the file exists on disk at length zero before ::truncate grows it
            // from outside the stream.
            out.flush();
            // Growing a file with truncate leaves a hole: it reads back as that many zeros but
            // uses no blocks, so a 64 MiB file costs almost nothing in the staging folder.
            ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), (off_t) bytes), 0);
            return;
        }
        // Written in whole 64 KiB blocks, so the size rounds up to a multiple of 65536; the sizes
        // used here (4 MiB, 8 MiB) are multiples, so the file ends exactly at the asked size.
        const std::vector<char> zeros (65536, 0);
        for (juce::int64 written = 0; written < bytes; written += (juce::int64) zeros.size())
            out.write (zeros.data(), zeros.size());
    }

    // A tmpfs of that size on a folder of this process while the object lives; not mounted where the
    // process may not mount one (not root, or a container without the right).
    class SmallFileSystem
    {
    public:
        // Options become "size=<bytes>" followed by moreOptions, e.g. ",nr_inodes=3" for the inode
        // test. Mounting needs the right to mount; on failure mounted stays false and the test
        // skips rather than failing.
        SmallFileSystem (const juce::File& folder, juce::int64 bytes, const std::string& moreOptions = {})
            : path (folder.getFullPathName().toStdString())
        {
            // The mount point must exist before ::mount; after mounting, what was in it is hidden
            // until unmount.
            folder.createDirectory();
            const auto options = "size=" + std::to_string (bytes) + moreOptions;
            // MS_NOSUID and MS_NODEV keep set-id bits and device files on this volume from taking
            // effect.
            mounted = ::mount ("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
        }

        // MNT_DETACH unmounts lazily, so a file a child process still holds open cannot keep the
        // volume mounted on the test's folder.
        ~SmallFileSystem()
        {
            // Only a mount this object made is undone; a folder that failed to mount is left to
            // the TempFolder.
            if (mounted)
                ::umount2 (path.c_str(), MNT_DETACH);
        }

        // Copies are deleted because each copy's destructor would unmount the same path.
        SmallFileSystem (const SmallFileSystem&) = delete;
        SmallFileSystem& operator= (const SmallFileSystem&) = delete;

        // Public so a test can check it right after construction and skip when the volume could
        // not be made.
        bool mounted = false;

    private:
        // Kept as a std::string because the destructor needs a C string of the mount point after
        // the juce::File is gone.
        std::string path;
    };

    // Each test gets its own temporary root. Instruments sits at data/Ambrel/Instruments, so that
    // files a download must never reach (Presets, an api_key.txt, an outside folder) can be placed
    // beside it.
    class PackDownloadTest : public ::testing::Test
    {
    protected:
        TempFolder root { "ambrel-packs" };
        // The folder every download installs into; created in SetUp.
        juce::File instruments = root.child ("data/Ambrel/Instruments");
        // What the next archive is built from; tests clear it between archives that need different
        // contents.
        juce::File staging = root.child ("staging");
        // Answers every request with the one reply last given to setReply, and records the
        // requests, so tests can show that no request was made.
        LocalHttpServer server;

        // Both folders must exist before anything is staged or downloaded; a test that wants a
        // clean Instruments folder relies on it starting empty.
        void SetUp() override
        {
            instruments.createDirectory();
            staging.createDirectory();
        }

        // A pack of one SFZ and one sample, padded so that every archive format stays above the
        // minimum size.
        void stageSfzPack (const juce::String& subFolder = {})
        {
            // With no subfolder, the SFZ and sample sit at the archive's top level; with one, they
            // sit one folder down, as many published packs do.
            const auto folder = subFolder.isEmpty() ? staging : staging.getChildFile (subFolder);
            folder.createDirectory();
            // The region names piano.wav, the sample written next to it, so the pack is a complete
            // instrument.
            folder.getChildFile ("Piano.sfz").replaceWithText ("<region> sample=piano.wav\n");
            // A fixed seed makes the noise, and so each archive, the same on every run; random
            // bytes do not compress, so 8 KiB stays about 8 KiB in every format.
            juce::Random random (7);
            juce::MemoryBlock noise (8192);
            for (size_t i = 0; i < noise.getSize(); ++i)
                noise[i] = (char) random.nextInt (256);
            // The noise is written as the WAV's bytes; only the file's presence and size matter to
            // the download, not its being playable.
            folder.getChildFile ("piano.wav").replaceWithData (noise.getData(), noise.getSize());
        }

        // bsdtar's -a picks the format and compression from the archive's name, so "pack.7z" and
        // "pack.tar.xz" come from the same call.
        juce::File makeArchive (const juce::String& name, const juce::StringArray& extraArguments = {})
        {
            const auto archive = root.child (name);
            // Extra arguments, such as -s path substitutions, go before -C so they apply to the
            // entries added after it.
            juce::StringArray arguments { bsdtar.getFullPathName(), "-a", "-cf", archive.getFullPathName() };
            arguments.addArray (extraArguments);
            // Adding "." from inside staging gives every entry a "./" prefix, which the -s
            // patterns of the path test match with ^\./.
            arguments.addArray ({ "-C", staging.getFullPathName(), "." });
            // Sixty seconds is ample for these small archives.
            const auto made = Platform::ChildProcessRunner::run (arguments, 60000);
            // EXPECT and not ASSERT, since the helper returns a value; a failed build shows up
            // under the archive's name and the test then fails on what it downloads.
            EXPECT_EQ (made.outcome, Platform::ChildProcessRunner::Outcome::finished);
            EXPECT_EQ (made.exitCode, 0) << name;
            return archive;
        }

        // The address ends in the archive's own name, so the download sees the real suffix (.zip,
        // .7z, .tar.gz) the archive was made with.
        juce::String serve (const juce::File& archive)
        {
            // Status 200 with the whole archive as the body; other replies set status, headers,
            // delays or cuts directly.
            server.setReply ({ 200, readBytes (archive) });
            return server.baseUrl() + "/" + archive.getFileName();
        }

        // Downloads into the fixture's Instruments folder with no stop flag and with the default
        // limits and tools unless a test passes its own; returns the download's result text.
        juce::String download (const juce::String& address, const juce::String& folder, bool drumKit = false,
                               PackDownload::Limits limits = {}, PackDownload::Tools tools = {})
        {
            return PackDownload::downloadPack (instruments, address, folder, drumKit, nullptr, tools, limits);
        }

        // A folder as an earlier whole download leaves it.
        juce::File earlierDownload (const juce::String& folder, const juce::String& file)
        {
            // Any file first, so that the folder exists when the marker is written into it.
            instruments.getChildFile (folder + "/" + file).create();
            // The marker is what sets an earlier download's folder apart: the tests show such a
            // folder counts as installed and may be replaced by a new download.
            instruments.getChildFile (folder + "/" + PackDownload::installedMarker).replaceWithText ("https://example.org/earlier.zip");
            return instruments.getChildFile (folder);
        }
    };

    // Each archive goes into its own folder named after it with dots replaced, e.g. "pack.tar.gz"
    // into "pack_tar_gz", so the four installs cannot collide.
    TEST_F (PackDownloadTest, EveryArchiveFormatUnpacksIntoItsPackFolder)
    {
        // One folder level inside the archive shows the pack folder keeps the archive's own
        // layout.
        stageSfzPack ("Inner Folder");
        for (const auto* name : { "pack.zip", "pack.7z", "pack.tar.xz", "pack.tar.gz" })
        {
            const auto folder = juce::String (name).replace (".", "_");
            // Empty text means success; the name is streamed so a failure shows which format
            // broke.
            EXPECT_EQ (download (serve (makeArchive (name)), folder), "") << name;
            EXPECT_TRUE (instruments.getChildFile (folder + "/Inner Folder/Piano.sfz").existsAsFile()) << name;
            // The downloaded archive, kept next to the pack folder as "<folder>.pkg" while it
            // arrives, must be gone after a successful install.
            EXPECT_FALSE (instruments.getChildFile (folder + ".pkg").exists()) << name;
            EXPECT_TRUE (PackDownload::isPackInstalled (instruments, folder)) << name;
        }
    }

    // A pack already installed is reported as done before any network traffic, even for a
    // different address.
    TEST_F (PackDownloadTest, AnInstalledPackReturnsAtOnceWithoutAskingTheServer)
    {
        earlierDownload ("Salamander", "x/Grand.sfz");
        // The address names an archive the server has never been told about; success here can only
        // come from the installed folder.
        EXPECT_EQ (download (server.baseUrl() + "/other.7z", "Salamander"), "");
        // No request reached the server.
        EXPECT_TRUE (server.requests().empty());
    }

    // Neither a wrong status nor a body too small for an archive may leave a partial download
    // behind.
    TEST_F (PackDownloadTest, FailedDownloadsLeaveNoArchive)
    {
        // 1024 bytes of text stand in for an HTML error page; the FailuresSayWhy cases show 1024
        // bytes counts as too small to be an archive.
        const std::string errorPage (1024, 'x');
        // 200 shows that a successful status alone does not make the body an archive; 404 shows
        // the plain error path.
        for (const auto status : { 200, 404 })
        {
            server.setReply ({ status, errorPage });
            EXPECT_TRUE (download (server.baseUrl() + "/pack.zip", "Pack").startsWith (PackDownload::downloadFailed)) << status;
            // Neither the archive file, nor the headers file kept beside it, nor the pack folder
            // may remain.
            EXPECT_FALSE (instruments.getChildFile ("Pack.pkg").exists()) << status;
            EXPECT_FALSE (instruments.getChildFile ("Pack.pkg.headers").exists()) << status;
            EXPECT_FALSE (instruments.getChildFile ("Pack").exists()) << status;
        }
    }

    // Each failure must name its cause after the generic failure text, so the user sees why.
    TEST_F (PackDownloadTest, FailuresSayWhy)
    {
        // Staged into "kit", then the SFZ is renamed to drumkit.xml so the archive holds a drum
        // kit file and no SFZ.
        stageSfzPack ("kit");
        staging.getChildFile ("kit/Piano.sfz").moveFileTo (staging.getChildFile ("kit/drumkit.xml"));
        const auto noSfz = readBytes (makeArchive ("nosfz.zip"));
        // Cleared, so the next archive holds only the deep folders and the padding below.
        staging.deleteRecursively();
        // Four levels deeper than ContentFiles::maxWalkDepth, so an SFZ at the bottom lies beyond
        // what the library reads.
        testing_support::writeNestedFolders (staging, ContentFiles::maxWalkDepth + 4);
        auto deepest = staging;
        // Walks down the chain of "d" folders to the deepest one.
        while (deepest.getChildFile ("d").isDirectory())
            deepest = deepest.getChildFile ("d");
        deepest.getChildFile ("Piano.sfz").replaceWithText ("<region> sample=x.wav\n");
        // Adds a folder with a noise sample for bulk and then removes its SFZ, so the only SFZ in
        // the archive is the one too deep.
        stageSfzPack ("Not Piano");
        staging.getChildFile ("Not Piano/Piano.sfz").deleteFile();
        const auto tooDeep = readBytes (makeArchive ("deep.tar.gz"));
        // Gives an address on which connections are refused, for the "could not connect" case.
        const RefusingPort closedPort;
        // Builds the expected text, failure text plus reason, the same way the download does.
        const auto because = [] (const juce::String& text, const juce::String& reason)
        {
            return DownloadReason::withReason (text, reason);
        };

        struct Case
        {
            const char* name;
            LocalHttpServer::Reply reply;
            juce::String address;
            juce::String result;
        };
        // Each case is a reply, an address and the exact text expected. The 404 body is 4096
        // bytes, above the size floor, so the status decides the reason. The 503 carries an hour's
        // Retry-After and must still fail with the status reason. The last address has an unclosed
        // bracket that curl cannot parse.
        const Case cases[] = {
            { "not found", { 404, std::string (4096, 'x') }, server.baseUrl() + "/a.zip",
              because (PackDownload::downloadFailed, "server said 404") },
            { "an error page", { 200, std::string (1024, 'x') }, server.baseUrl() + "/a.zip",
              because (PackDownload::downloadFailed, "too small to be an archive") },
            { "not an archive", { 200, std::string (8192, 'x') }, server.baseUrl() + "/a.zip",
              because (PackDownload::downloadFailed, "not an archive bsdtar can read") },
            { "an archive without SFZ", { 200, noSfz }, server.baseUrl() + "/a.zip",
              because (PackDownload::noSfzFound, "no SFZ or drum kit inside") },
            { "an SFZ deeper than the library reads", { 200, tooDeep }, server.baseUrl() + "/a.zip",
              because (PackDownload::downloadFailed, "folders nested more than 16 deep") },
            { "a 503 asking for an hour's wait", { 503, std::string (4096, 'x'), { "Retry-After: 3600" } },
              server.baseUrl() + "/a.zip", because (PackDownload::downloadFailed, "server said 503") },
            { "a closed port", {}, closedPort.baseUrl() + "/a.zip", because (PackDownload::downloadFailed, "could not connect") },
            { "an address curl rejects", {}, "http://[127.0.0.1/a.zip", because (PackDownload::downloadFailed, "address curl cannot use") },
        };
        // The same folder name is reused; after each case no folder of that name may exist.
        for (const auto& c : cases)
        {
            server.setReply (c.reply);
            EXPECT_EQ (download (c.address, "Pack"), c.result) << c.name;
            EXPECT_FALSE (instruments.getChildFile ("Pack").exists()) << c.name;
        }
    }

    // Curl's exit codes and the last HTTP status turn into short readable reasons.
    TEST (DownloadReasons, CurlExitCodesAndStatusLinesBecomeWords)
    {
        // Exit 22 is curl's HTTP error code; with a known status the status is named, and without
        // one (status 0) the text is "server refused".
        EXPECT_EQ (DownloadReason::forCurlExit (22, 404), "server said 404");
        EXPECT_EQ (DownloadReason::forCurlExit (22, 0), "server refused");
        EXPECT_EQ (DownloadReason::forCurlExit (6, 0), "host not found");
        EXPECT_EQ (DownloadReason::forCurlExit (7, 0), "could not connect");
        EXPECT_EQ (DownloadReason::forCurlExit (28, 0), "timed out");
        // A code with no words of its own falls back to its number.
        EXPECT_EQ (DownloadReason::forCurlExit (99, 0), "curl error 99");

        TempFolder folder ("ambrel-headers");
        const auto headers = folder.child ("h");
        struct Case
        {
            const char* text;
            int status;
        };
        // Redirects leave several status lines in one headers file; the last one counts, so the
        // first case gives 503, not 302. A status that is not three digits, an empty file and a
        // missing file all give 0.
        const Case cases[] = {
            { "HTTP/1.1 302 Found\r\nLocation: /x\r\n\r\nHTTP/2 503\r\nRetry-After: 1\r\n\r\n", 503 },
            { "HTTP/1.1 404 Not Found\r\n\r\n", 404 },
            { "HTTP/1.1 4x4 Odd\r\n", 0 },
            { "", 0 },
        };
        for (const auto& c : cases)
        {
            headers.replaceWithText (c.text);
            EXPECT_EQ (DownloadReason::lastHttpStatus (headers), c.status) << c.text;
        }
        EXPECT_EQ (DownloadReason::lastHttpStatus (folder.child ("missing")), 0);
    }

    // The same archive without an SFZ fails as an instrument pack but installs as a drum kit.
    TEST_F (PackDownloadTest, APackWithoutSfzIsRemovedUnlessItIsADrumKit)
    {
        stageSfzPack ("kit");
        staging.getChildFile ("kit/Piano.sfz").moveFileTo (staging.getChildFile ("kit/drumkit.xml"));
        const auto address = serve (makeArchive ("kit.tar.gz"));

        // Refused as an instrument pack, and the unpacked folder is removed.
        EXPECT_TRUE (download (address, "Loose").startsWith (PackDownload::noSfzFound));
        EXPECT_FALSE (instruments.getChildFile ("Loose").exists());

        // As a drum kit it installs, keeping the archive's inner "kit" folder.
        EXPECT_EQ (download (address, "Kit", true), "");
        EXPECT_TRUE (instruments.getChildFile ("Kit/kit/drumkit.xml").existsAsFile());
    }

    // Installed means marked by the kit's import, not merely unpacked.
    TEST_F (PackDownloadTest, AKitCountsAsInstalledOnlyOnceItsImportMarkedIt)
    {
        stageSfzPack ("kit");
        staging.getChildFile ("kit/Piano.sfz").moveFileTo (staging.getChildFile ("kit/drumkit.xml"));
        // The archive itself carries a file of the marker's name; since the test expects the pack
        // not to count as installed after unpacking, a marker that arrives inside the archive
        // cannot count.
        staging.getChildFile (PackDownload::kitImportedMarker).create();
        const auto address = serve (makeArchive ("kit.tar.gz"));

        EXPECT_EQ (download (address, "Kit", true), "");
        // Unpacked but not yet imported, so not installed.
        EXPECT_FALSE (PackDownload::isPackInstalled (instruments, "Kit"));

        // Once the import marks the kit, it counts as installed, and a repeat download makes no
        // request.
        PackDownload::markKitImported (instruments, "Kit");
        EXPECT_TRUE (PackDownload::isPackInstalled (instruments, "Kit"));
        const auto asked = server.requests().size();
        EXPECT_EQ (download (address, "Kit", true), "");
        EXPECT_EQ (server.requests().size(), asked);
    }

    // A download replaces an earlier download's folder instead of merging into it: the earlier
    // file is gone.
    TEST_F (PackDownloadTest, ADownloadReplacesWhatThePackFolderHeld)
    {
        earlierDownload ("Pack", "stale.txt");
        stageSfzPack();
        EXPECT_EQ (download (serve (makeArchive ("pack.zip")), "Pack"), "");
        EXPECT_FALSE (instruments.getChildFile ("Pack/stale.txt").exists());
        EXPECT_TRUE (instruments.getChildFile ("Pack/Piano.sfz").existsAsFile());
    }

    // With a tar path that does not exist, the download stops with toolsMissing before asking the
    // server or making a folder.
    TEST_F (PackDownloadTest, MissingToolsAreReportedBeforeAnythingHappens)
    {
        PackDownload::Tools noTar;
        noTar.tar = root.child ("no/bsdtar");
        EXPECT_EQ (download (server.baseUrl() + "/p.zip", "Pack", false, {}, noTar), PackDownload::toolsMissing);
        EXPECT_TRUE (server.requests().empty());
        EXPECT_FALSE (instruments.getChildFile ("Pack").exists());
    }

    // Checks the argument lists handed to curl and bsdtar, without running them.
    TEST_F (PackDownloadTest, ArgumentsKeepTheAddressFromBeingReadAsOptions)
    {
        // An address that begins with "-o" must not become curl's output option.
        const auto arguments = PackDownload::makeCurlArguments (juce::File ("/usr/bin/curl"), juce::File ("/i/P.pkg"), "-o/etc/x");
        // "--" ends curl's options, so the address that follows it is taken as a URL whatever it
        // starts with.
        EXPECT_EQ (arguments[arguments.size() - 2], "--");
        EXPECT_EQ (arguments[arguments.size() - 1], "-o/etc/x");
        // --globoff stops curl reading brackets and braces in the address as patterns for many
        // URLs.
        EXPECT_TRUE (arguments.contains ("--globoff"));
        // --proto restricts curl to http and https.
        EXPECT_EQ (arguments[arguments.indexOf ("--proto") + 1], "=http,https");
        // --no-same-owner and --no-same-permissions keep bsdtar from applying the archive's owners
        // and modes; -C names the folder to unpack into.
        EXPECT_EQ (PackDownload::makeTarArguments (bsdtar, juce::File ("/i/P.pkg"), juce::File ("/i/P")),
                   juce::StringArray ({ "/usr/bin/bsdtar", "-xf", "/i/P.pkg", "--no-same-owner", "--no-same-permissions", "-C", "/i/P" }));
    }

    // Whatever a hostile archive or address holds, nothing outside its pack folder is written or
    // deleted, nothing hangs, and the pack holds only regular files and folders.
    TEST_F (PackDownloadTest, HostileArchivesAndAddressesStayInsideTheirPackFolder)
    {
        // Files that a download must never touch: a user's preset, a key file beside the
        // Instruments folder and an outside folder.
        const auto presets = root.child ("data/Ambrel/Presets");
        presets.createDirectory();
        presets.getChildFile ("Lead - Mine.xml").replaceWithText ("<PARAMS/>");
        root.child ("data/Ambrel/api_key.txt").replaceWithText ("k");
        const auto outside = root.child ("outside");
        outside.createDirectory();

        struct Case
        {
            const char* name;
            std::function<juce::String()> makeAddress;
            const char* folder;
        };

        // Each case builds its address lazily, after staging is reset, so its archive holds only
        // its own files.
        const Case cases[] = {
            { "dot-dot entries", [&] {
                  stageSfzPack();
                  // -s rewrites each "./" prefix to "../../outside/", so the entries name paths
                  // that climb out of the pack folder.
                  return serve (makeArchive ("dots.tar", { "-s", ",^\\./,../../outside/,"  }));
              }, "Dots" },
            { "absolute entries", [&] {
                  stageSfzPack();
                  // This time the entries are rewritten to absolute paths inside the outside
                  // folder.
                  return serve (makeArchive ("abs.tar", { "-s", ",^\\./," + outside.getFullPathName() + "/," }));
              }, "Absolute" },
            { "links and a FIFO", [&] {
                  stageSfzPack();
                  // A link to the file system root and a link to itself; neither may be followed
                  // or installed as a link.
                  staging.getChildFile ("root").createSymbolicLink (juce::File ("/"), true);
                  staging.getChildFile ("loop").createSymbolicLink (staging.getChildFile ("loop"), true);
                  ::mkfifo (staging.getChildFile ("pipe.sfz").getFullPathName().toRawUTF8(), 0600);
                  return serve (makeArchive ("links.tar"));
              }, "Links" },
            { "thousands of entries", [&] {
                  stageSfzPack();
                  // 3000 entries in one folder check that a large listing finishes and stays
                  // inside the pack.
                  for (int i = 0; i < 3000; ++i)
                      staging.getChildFile ("many/" + juce::String (i) + ".txt").create();
                  return serve (makeArchive ("many.tar.gz"));
              }, "Many" },
            { "truncated archive", [&] {
                  stageSfzPack();
                  // Half of a gzipped tar is written to a second file and served, so unpacking
                  // meets a cut stream.
                  auto bytes = readBytes (makeArchive ("cut.tar.gz"));
                  bytes.resize (bytes.size() / 2);
                  const auto cut = root.child ("cut2.tar.gz");
                  cut.replaceWithData (bytes.data(), bytes.size());
                  return serve (cut);
              }, "Cut" },
            { "an address like an option", [&] { return juce::String ("-o" + outside.getChildFile ("x").getFullPathName()); }, "Option" },
            { "a pasted address naming ..", [&] { return server.baseUrl() + "/..zip"; }, ".." },
            { "a folder with a separator", [&] { return server.baseUrl() + "/a.zip"; }, "../Presets" },
        };

        for (const auto& c : cases)
        {
            // Reset before each case so the next archive starts from an empty staging folder.
            staging.deleteRecursively();
            staging.createDirectory();
            const auto address = c.makeAddress();
            // Everything under the temporary root except the Instruments folder, before the
            // download.
            const auto before = listTree (root.get(), instruments);
            download (address, c.folder);
            // Nothing outside Instruments may appear, vanish or be renamed, whatever the download
            // returned.
            EXPECT_EQ (listTree (root.get(), instruments).joinIntoString ("\n"), before.joinIntoString ("\n")) << c.name;
            EXPECT_TRUE (presets.getChildFile ("Lead - Mine.xml").existsAsFile()) << c.name;

            // lstat, not stat, so a link left in the pack is seen as a link rather than as what it
            // points to.
            for (const auto& entry : juce::RangedDirectoryIterator (instruments, true, "*", juce::File::findFilesAndDirectories))
            {
                const auto file = entry.getFile();
                struct stat info {};
                ASSERT_EQ (::lstat (file.getFullPathName().toRawUTF8(), &info), 0);
                // Every entry in Instruments must be a plain file or folder: no link, FIFO or
                // device survives.
                EXPECT_TRUE (S_ISREG (info.st_mode) || S_ISDIR (info.st_mode)) << c.name << ": " << file.getFullPathName();
            }
        }
        // ".." as a folder name is refused outright as badAddress.
        EXPECT_EQ (download (server.baseUrl() + "/x.zip", ".."), PackDownload::badAddress);
    }

    // Two downloads into one folder at once: the second is refused while the first finishes
    // normally.
    TEST_F (PackDownloadTest, ASecondDownloadIntoABusyFolderIsRefused)
    {
        stageSfzPack();
        server.setReply ({ 200, readBytes (makeArchive ("slow.zip")), {}, 1500 });
        juce::String first;
        std::thread running ([&] { first = download (server.baseUrl() + "/slow.zip", "Busy"); });
        // Polls until the server has seen the first request, so the first download has started
        // before the second one tries the same folder.
        while (server.requests().empty())
            juce::Thread::sleep (5);
        // Refused as alreadyDownloading, not queued.
        EXPECT_EQ (download (server.baseUrl() + "/slow.zip", "Busy"), PackDownload::alreadyDownloading);
        running.join();
        // The refusal did not disturb the first download.
        EXPECT_EQ (first, "");
    }

    // Holds the record lock on a file from a child process until destroyed, as another program
    // downloading into the same pack would. The child runs only system calls after the fork.
    class LockInAnotherProcess
    {
    public:
        // fcntl record locks belong to a process: a lock this process took would not conflict with
        // the download's own attempt in this same process, so the lock is taken in a forked child.
        explicit LockInAnotherProcess (const juce::File& lockFile)
        {
            const auto path = lockFile.getFullPathName().toStdString();
            // locked carries the child's one-byte result to the parent; release lets the parent
            // wake the child by closing its end.
            int locked[2], release[2];
            if (::pipe (locked) != 0 || ::pipe (release) != 0)
                return;
            // After the fork the child uses only system calls, as the comment above the class
            // requires.
            child = ::fork();
            if (child == 0)
            {
                ::close (locked[0]);
                ::close (release[1]);
                // The lock file is created if the download has not made it yet.
                const auto file = ::open (path.c_str(), O_RDWR | O_CREAT, 0600);
                // Zeroed start and length mean the lock covers the whole file, whatever its size.
                struct flock whole {};
                whole.l_type = F_WRLCK;
                whole.l_whence = SEEK_SET;
                // F_SETLK does not wait: if the file is already locked, the child reports 0
                // instead of blocking.
                const char ok = (file >= 0 && ::fcntl (file, F_SETLK, &whole) == 0) ? 1 : 0;
                (void) ::write (locked[1], &ok, 1);
                // The read blocks until the parent closes its write end; then read returns and the
                // child exits, releasing the lock.
                char ignored;
                (void) ::read (release[0], &ignored, 1);
                ::_exit (0);
            }
            ::close (locked[1]);
            ::close (release[0]);
            // Kept open for as long as the lock should be held.
            releasePipe = release[1];
            // held is true only if the child sent back exactly the byte 1; a failed pipe, open or
            // lock leaves it false.
            char ok = 0;
            held = ::read (locked[0], &ok, 1) == 1 && ok == 1;
            ::close (locked[0]);
        }

        // Closing the write end ends the child's read; waitpid then reaps the child, so the lock
        // is gone when the destructor returns.
        ~LockInAnotherProcess()
        {
            // Only ends that were opened are closed; after a failed pipe both stay -1.
            if (releasePipe >= 0)
                ::close (releasePipe);
            if (child > 0)
                ::waitpid (child, nullptr, 0);
        }

        // Tests must check held before relying on the lock.
        bool held = false;

    private:
        pid_t child = -1;
        int releasePipe = -1;
    };

    // The lock a download takes is shared with other processes, not only threads.
    TEST_F (PackDownloadTest, AFolderAnotherProcessDownloadsIntoIsRefused)
    {
        stageSfzPack();
        const auto address = serve (makeArchive ("pack.zip"));
        {
            // Holds the lock on the "Busy" pack's lock file from another process.
            const LockInAnotherProcess other (PackFolderClaim::lockFileFor (instruments, "Busy"));
            ASSERT_TRUE (other.held);
            // Refused as alreadyDownloading, and no request was sent.
            EXPECT_EQ (download (address, "Busy"), PackDownload::alreadyDownloading);
            EXPECT_TRUE (server.requests().empty());
        }
        // Once the other process has let go, the same download installs normally.
        EXPECT_EQ (download (address, "Busy"), "");
        EXPECT_TRUE (PackDownload::isPackInstalled (instruments, "Busy"));
    }
}

namespace
{
    // A download stops once the archive would pass its byte limit, whether or not the server
    // announced the length.
    TEST_F (PackDownloadTest, DownloadsStopAtTheArchiveLimit)
    {
        // A 1 MiB limit; the first reply is 2 MiB with its length announced, the second an endless
        // stream.
        constexpr juce::int64 limit = 1 << 20;
        PackDownload::Limits limits;
        limits.archiveBytes = limit;
        struct Case
        {
            const char* name;
            LocalHttpServer::Reply reply;
        };
        const Case cases[] = {
            { "an announced length over the limit", { 200, std::string ((size_t) limit * 2, 'x') } },
            { "a stream without end", { 200, std::string (65536, 'x'), {}, 0, false, false, true } },
        };
        for (const auto& c : cases)
        {
            server.setReply (c.reply);
            // Both cases fail with the same archiveOver reason, naming the limit.
            EXPECT_EQ (download (server.baseUrl() + "/big.zip", "Big", false, limits),
                       DownloadReason::withReason (PackDownload::downloadFailed, DownloadReason::archiveOver (limit))) << c.name;
            // Nothing but the lock file may remain in Instruments.
            EXPECT_EQ (listTree (instruments, PackFolderClaim::lockFileFor (instruments, "Big")), juce::StringArray()) << c.name;
        }
        // By default curl is given --max-filesize at maxArchiveBytes, so curl itself refuses an
        // announced length over the limit.
        EXPECT_TRUE (PackDownload::makeCurlArguments (juce::File ("/usr/bin/curl"), juce::File ("/i/P.pkg"), "http://x/")
                         .joinIntoString (" ").contains ("--max-filesize " + juce::String (PackDownload::maxArchiveBytes)));
    }

    // An archive of zeros or of too many bytes for the volume is refused from its listing: nothing of it
    // is unpacked, and the pack folder an earlier download left stays as it was.
    TEST_F (PackDownloadTest, ArchivesThatUnpackTooLargeAreRefusedBeforeUnpacking)
    {
        // 64 MiB of zeros, written as a hole, gzip to a tiny archive whose listing still says 64
        // MiB.
        constexpr juce::int64 zeroBytes = 64 << 20;
        stageSfzPack();
        writeZeros (staging.getChildFile ("zeros.bin"), zeroBytes, true);
        const auto address = serve (makeArchive ("zeros.tar.gz"));
        // An earlier download's folder under the same name, snapshotted to show a refused download
        // leaves it exactly as it was.
        earlierDownload ("Zeros", "partial.txt");
        auto earlierPack = listTree (instruments, PackFolderClaim::lockFileFor (instruments, "Zeros"));

        PackDownload::Limits fewBytes;
        // A quarter of the zeros, 16 MiB: the listing's 64 MiB is over it.
        fewBytes.unpackedBytes = zeroBytes / 4;
        PackDownload::Limits noRoom;
        // A margin of all the volume's free space leaves no room for any unpacked byte, so the
        // free space check must refuse.
        noRoom.freeSpaceMargin = instruments.getBytesFreeOnVolume();
        struct Case
        {
            const char* name;
            PackDownload::Limits limits;
            juce::String reason;
        };
        const Case cases[] = {
            { "over the unpacked limit", fewBytes, DownloadReason::unpacksOver (zeroBytes / 4) },
            { "over the free space", noRoom, "needs " },
        };
        for (const auto& c : cases)
        {
            // Only the start of the reason is checked for the free space case, as its byte counts
            // vary with the volume.
            EXPECT_TRUE (download (address, "Zeros", false, c.limits)
                             .startsWith (PackDownload::downloadFailed + " (" + c.reason)) << c.name;
            // Both refusals leave the earlier pack folder unchanged: nothing was unpacked.
            EXPECT_EQ (listTree (instruments, PackFolderClaim::lockFileFor (instruments, "Zeros")), earlierPack) << c.name;
        }
        // With the default limits the same archive installs, and the hole is unpacked at its full
        // size.
        EXPECT_EQ (download (address, "Zeros"), "");
        EXPECT_EQ (instruments.getChildFile ("Zeros/zeros.bin").getSize(), zeroBytes);
    }

    // On a data folder of 4 MB: a volume that has less than the margin free before anything arrives is
    // not full, the download needs more (nothing is fetched); a pack that cannot fit is refused before
    // unpacking, and one whose unpacking fills the volume (its listing let through by a margin below
    // zero) ends as "disk full", as does a volume filled to the last byte. None leaves anything behind.
    TEST_F (PackDownloadTest, ASmallVolumeRefusesAPackOrReportsItFull)
    {
        // A 4 MiB tmpfs stands in for a nearly full disk.
        constexpr juce::int64 volumeBytes = 4 << 20;
        const SmallFileSystem small (root.child ("small"), volumeBytes);
        if (! small.mounted)
            GTEST_SKIP() << "cannot mount a small file system here (needs root and the right to mount)";
        const auto smallInstruments = root.child ("small/Ambrel/Instruments");
        smallInstruments.createDirectory();

        stageSfzPack();
        // 8 MiB of real zeros, twice the volume, so no margin can make the pack fit.
        writeZeros (staging.getChildFile ("zeros.bin"), volumeBytes * 2, false);
        // The SFZ first, so that a pack cut short by the full disk would otherwise pass as installed.
        const auto archive = root.child ("full.tar.gz");
        ASSERT_EQ (Platform::ChildProcessRunner::run ({ bsdtar.getFullPathName(), "-czf", archive.getFullPathName(), "-C",
                                                        staging.getFullPathName(), "Piano.sfz", "piano.wav", "zeros.bin" },
                                                      60000).exitCode, 0);
        const auto address = serve (archive);

        // Zero margin lets the first check pass, so the 8 MiB listing is refused before unpacking.
        PackDownload::Limits noMargin;
        noMargin.freeSpaceMargin = 0;
        PackDownload::Limits pastTheCheck;
        // A margin of minus 32 MiB lets even 8 MiB through the listing check, so unpacking itself
        // fills the volume and must end as diskFull.
        pastTheCheck.freeSpaceMargin = -8 * volumeBytes;
        struct Case
        {
            const char* name;
            PackDownload::Limits limits;
            juce::String reason;
        };
        const Case cases[] = {
            { "below the margin from the start", {}, DownloadReason::needsFreeSpace (PackDownload::freeSpaceMarginBytes) },
            { "refused before unpacking", noMargin, "needs " },
            { "full while unpacking", pastTheCheck, DownloadReason::diskFull },
        };
        for (const auto& c : cases)
        {
            const auto result = PackDownload::downloadPack (smallInstruments, address, "Full", false, nullptr, {}, c.limits);
            EXPECT_TRUE (result.startsWith (PackDownload::downloadFailed + " (" + c.reason)) << c.name << ": " << result;
            // Nothing but the lock file remains.
            EXPECT_EQ (listTree (smallInstruments, PackFolderClaim::lockFileFor (smallInstruments, "Full")), juce::StringArray()) << c.name;
            // More than 2 MiB free afterwards shows the partly unpacked bytes were removed, not
            // just hidden.
            EXPECT_GT (smallInstruments.getBytesFreeOnVolume(), volumeBytes / 2) << c.name;
        }

        // Filled to the last byte, the volume is full.
        writeZeros (root.child ("small/filler"), volumeBytes, false);
        EXPECT_EQ (PackDownload::downloadPack (smallInstruments, address, "Full", false),
                   DownloadReason::withReason (PackDownload::downloadFailed, DownloadReason::diskFull));
    }

    // A volume with bytes to spare and no inode left is as full as one without bytes, whether it fills
    // before the lock file, before curl's files (curl then crashes) or while unpacking.
    TEST_F (PackDownloadTest, AVolumeOutOfInodesIsReportedFull)
    {
        // A volume with bytes to spare but no inodes left must also end as diskFull, with nothing
        // left behind.
        stageSfzPack();
        // Empty files need inodes but no bytes, so unpacking them runs out of inodes long before
        // bytes.
        testing_support::writeEmptyFiles (staging.getChildFile ("many"), 2000, 500);
        const auto address = serve (makeArchive ("inodes.tar.gz"));
        PackDownload::Limits noMargin;
        noMargin.freeSpaceMargin = 0;

        // The volume's root, Ambrel and Instruments take three.
        for (const auto inodes : { 3, 4, 400 })
        {
            // 64 MiB is plenty of bytes, so only the inode count can fill the volume.
            const SmallFileSystem small (root.child ("few-inodes"), 64 << 20, ",nr_inodes=" + std::to_string (inodes));
            if (! small.mounted)
                GTEST_SKIP() << "cannot mount a small file system here (needs root and the right to mount)";
            const auto smallInstruments = root.child ("few-inodes/Ambrel/Instruments");
            smallInstruments.createDirectory();

            // Zero margin keeps the free space check from refusing first, so each failure comes
            // from the inodes.
            EXPECT_EQ (PackDownload::downloadPack (smallInstruments, address, "Inodes", false, nullptr, {}, noMargin),
                       DownloadReason::withReason (PackDownload::downloadFailed, DownloadReason::diskFull)) << inodes;
            EXPECT_EQ (listTree (smallInstruments, PackFolderClaim::lockFileFor (smallInstruments, "Inodes")), juce::StringArray()) << inodes;
        }
    }

    // A folder at the name of a file the download writes beside the pack folder (older versions made
    // them from pasted addresses) is named, never taken for a download under way, and kept as it is.
    TEST_F (PackDownloadTest, AFolderInTheWayOfTheDownloadsOwnFilesIsNamed)
    {
        // A folder at any of the names the download writes beside the pack (lock file, archive,
        // headers) is reported, not used or removed.
        stageSfzPack();
        const auto address = serve (makeArchive ("pack.zip"));
        for (const auto* name : { ".Pack.lock", "Pack.pkg", "Pack.pkg.headers" })
        {
            const auto inTheWay = instruments.getChildFile (name);
            // The file inside makes it a folder a user could have made.
            inTheWay.getChildFile ("Piano.sfz").create();
            // The reason names the path relative to Instruments, e.g. "Instruments/Pack.pkg is in
            // the way".
            EXPECT_EQ (download (address, "Pack"), DownloadReason::withReason (PackDownload::downloadFailed,
                                                                               "Instruments/" + juce::String (name) + " is in the way")) << name;
            EXPECT_TRUE (inTheWay.getChildFile ("Piano.sfz").existsAsFile()) << name;
            EXPECT_FALSE (instruments.getChildFile ("Pack").exists()) << name;
            // Removed before the next name so each case meets only its own obstacle.
            inTheWay.deleteRecursively();
        }
        // None of the refusals asked the server: the check runs before any fetch.
        EXPECT_TRUE (server.requests().empty());
        // With the way clear, the same download installs.
        EXPECT_EQ (download (address, "Pack"), "");
    }

    // bsdtar's verbose table as it lists: a name cannot pass for a size, however the lines arrive.
    TEST (ArchiveListing, SumsTheSizesOfTheEntriesAndNothingElse)
    {
        // Lines as bsdtar prints in verbose listing. Only regular files add to the size, 10 plus
        // 4097; numbers inside names ("777 size", "555") must not be read as sizes. A device's
        // "8,1" and a malformed "12x" add no bytes.
        const std::string listing = "drwxr-xr-x  0 0      0           0 Dec 14 06:32 ./\n"
                                    "-rw-r--r--  0 0      0          10 Dec 14 06:32 ./a 777 size\n"
                                    "drwxr-xr-x  0 1000   1000        0 Dec  4  2020 ./555 /\n"
                                    "-rw-r--r--  1 0      0        4097 Dec  4  2020 ./b\\nc \\303\\274\n"
                                    "lrwxrwxrwx  0 0      0           0 Dec 14 06:32 ./c -> /etc\n"
                                    "crw-r--r--  0 0      0         8,1 Dec 14 06:32 ./dev\n"
                                    "-rw-r--r--  0 0      0         12x Dec 14 06:32 ./d\n";
        // Fed one byte at a time, seven at a time and all at once: the reader must join lines
        // split across reads.
        for (const size_t piece : { (size_t) 1, (size_t) 7, listing.size() })
        {
            // The argument is the entry limit, 100 here, far above the listing's seven.
            ArchiveListing::Reader reader (100);
            for (size_t at = 0; at < listing.size(); at += piece)
                EXPECT_TRUE (reader.read (listing.data() + at, std::min (piece, listing.size() - at)));
            const auto& size = reader.size();
            // All seven lines count as entries, whatever their type.
            EXPECT_EQ (size.entries, 7) << piece;
            EXPECT_EQ (size.bytes, 10 + 4097) << piece;
            EXPECT_EQ (size.diskBytes, ArchiveListing::blockBytes * 8) << piece;
            // Only regular file names, without "./", with bsdtar's escapes (a backslash-n and
            // octal bytes) turned back into raw bytes.
            EXPECT_EQ (size.files, (std::unordered_set<std::string> { "a 777 size", "b\nc \xc3\xbc", "d" })) << piece;
        }

        // A size of 26 digits, too large for any integer type.
        const std::string huge = "-rw-r--r-- 0 0 0 99999999999999999999999999 Dec 14 06:32 ./huge\n";
        ArchiveListing::Reader twoEntries (2);
        EXPECT_TRUE (twoEntries.read ((huge + huge).data(), huge.size() * 2));
        // Two such sizes must still sum to more than maxUnpackedBytes, so an overflowing number
        // cannot pass as small.
        EXPECT_GT (twoEntries.size().bytes, PackDownload::maxUnpackedBytes);
        // A third entry passes the limit of two: read returns false and tooManyEntries is set.
        EXPECT_FALSE (twoEntries.read (huge.data(), huge.size()));
        EXPECT_TRUE (twoEntries.size().tooManyEntries);
    }
}

namespace
{
    // A pack of an SFZ of eight zones and their eight samples of noise, which no archive format shrinks.
    void stageEightZonePack (const juce::File& folder)
    {
        // Eight regions on keys 60 to 67, each with its own sample under Samples/.
        juce::String sfz;
        // A fixed seed keeps the noise, and so each archive, the same on every run.
        juce::Random random (11);
        for (int zone = 0; zone < 8; ++zone)
        {
            juce::MemoryBlock noise (8192);
            for (size_t i = 0; i < noise.getSize(); ++i)
                noise[i] = (char) random.nextInt (256);
            const auto sample = "Samples/zone" + juce::String (zone) + ".wav";
            // create() first makes the Samples folder; replaceWithData then writes the bytes.
            folder.getChildFile (sample).create();
            folder.getChildFile (sample).replaceWithData (noise.getData(), noise.getSize());
            sfz << "<region> sample=" << sample << " key=" << (60 + zone) << "\n";
        }
        folder.getChildFile ("Piano.sfz").replaceWithText (sfz);
    }

    // Paths relative to the folder, files only and without the installed marker, so an installed
    // pack compares directly with the staging folder it came from.
    juce::StringArray relativeTree (const juce::File& folder)
    {
        juce::StringArray paths;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
            if (entry.getFile().getFileName() != PackDownload::installedMarker)
                paths.add (entry.getFile().getRelativePathFrom (folder));
        paths.sort (false);
        return paths;
    }

    // One archive entry as the ustar header describes it; defaults give a plain file with mode
    // 0644, owned by 0 and empty.
    struct TarEntry
    {
        std::string name;
        unsigned mode = 0644;
        char type = '0'; // '0' file, '3' character device, '4' block device, '5' folder, '6' FIFO
        unsigned owner = 0;
        size_t size = 0;
        unsigned deviceMajor = 0, deviceMinor = 0;
    };

    // A ustar header block, written by hand: an archive of what no tool would archive from this
    // system (other owners, devices) or of more entries than a test can make files.
    std::string ustarHeader (const TarEntry& entry)
    {
        // A ustar header is one 512-byte block; zeroing it first leaves every unused field NUL.
        char header[512] = {};
        // Name field of 100 bytes, then mode, owner and group as 7 octal digits and a NUL; owner
        // fills both owner and group.
        std::snprintf (header, 100, "%s", entry.name.c_str());
        std::snprintf (header + 100, 8, "%07o", entry.mode);
        std::snprintf (header + 108, 8, "%07o", entry.owner);
        std::snprintf (header + 116, 8, "%07o", entry.owner);
        // Size as 11 octal digits in its 12-byte field.
        std::snprintf (header + 124, 12, "%011zo", entry.size);
        // A fixed modification time, the same for every entry.
        std::memcpy (header + 136, "14000000000", 12);
        // The checksum field counts as eight spaces while the sum is taken, as the ustar format
        // requires.
        std::memset (header + 148, ' ', 8);
        // The type flag, e.g. '5' for a folder or '6' for a FIFO.
        header[156] = entry.type;
        // The "ustar" magic with its NUL, then version "00", mark the header as ustar.
        std::memcpy (header + 257, "ustar", 6);
        std::memcpy (header + 263, "00", 2);
        // Device numbers, read only for device entries.
        std::snprintf (header + 329, 8, "%07o", entry.deviceMajor);
        std::snprintf (header + 337, 8, "%07o", entry.deviceMinor);
        // The checksum is the unsigned sum of all 512 bytes.
        unsigned sum = 0;
        for (const auto byte : header)
            sum += (unsigned char) byte;
        // Six octal digits and a NUL, leaving the eighth byte the space set above, the form tar
        // writes.
        std::snprintf (header + 148, 8, "%06o", sum);
        return std::string (header, sizeof (header));
    }

    // Where the first entry at or after the offset begins: a plain tar cut there lists and unpacks cleanly.
    size_t tarEntryFrom (const std::string& tar, size_t offset)
    {
        // Rounds the offset up to a block boundary, e.g. 1000 to 1024, then checks each following
        // block for the ustar magic at byte 257; with no header after the offset, the offset comes
        // back unchanged.
        for (auto block = (offset + 511) / 512 * 512; block + 512 <= tar.size(); block += 512)
            if (tar.compare (block + 257, 5, "ustar") == 0)
                return block;
        return offset;
    }

    // A server that closes the connection halfway through an archive without having announced its
    // length: curl ends as if all had come. The cut is refused in every format (a plain tar cut between
    // two entries too), leaves nothing, and the whole archive then installs every zone.
    TEST_F (PackDownloadTest, ACutArchiveIsRefusedAndTheWholeOneThenInstalls)
    {
        // Eight samples of noise make archives large enough that half of one is clearly cut.
        stageEightZonePack (staging);
        for (const auto* name : { "cut.zip", "cut.7z", "cut.tar.gz", "cut.tar.xz", "cut.tar" })
        {
            const auto whole = readBytes (makeArchive (name));
            // For a plain tar the cut falls on an entry boundary, so what arrives is a shorter,
            // well-formed archive that must still be refused; other formats are cut at half.
            const auto half = juce::String (name).endsWith (".tar") ? tarEntryFrom (whole, whole.size() / 2) : whole.size() / 2;
            // Each cut is served both ways: ending with the connection closed, and with the length
            // announced.
            for (const auto closeDelimited : { true, false })
            {
                // The eighth reply field carries closeDelimited, the flag the loop changes.
                server.setReply ({ 200, whole.substr (0, half), {}, 0, false, false, false, closeDelimited });
                const auto result = download (server.baseUrl() + "/" + name, "Cut");
                // A cut file that the server announced whole is the server's damaged file.
                if (closeDelimited)
                    EXPECT_EQ (result, DownloadReason::withReason (PackDownload::downloadFailed, DownloadReason::incomplete)) << name;
                else
                    EXPECT_TRUE (result.startsWith (PackDownload::downloadFailed)) << name << ": " << result;
                // After either cut only the lock file remains, and the pack is not installed.
                EXPECT_EQ (listTree (instruments, PackFolderClaim::lockFileFor (instruments, "Cut")), juce::StringArray()) << name;
                EXPECT_FALSE (PackDownload::isPackInstalled (instruments, "Cut")) << name;
            }

            // The whole archive, served the way that cannot show its length, installs with every
            // zone.
            server.setReply ({ 200, whole, {}, 0, false, false, false, true });
            EXPECT_EQ (download (server.baseUrl() + "/" + name, "Cut"), "") << name;
            // Every staged file, all eight samples and the SFZ, is in the pack folder.
            EXPECT_EQ (relativeTree (instruments.getChildFile ("Cut")), relativeTree (staging)) << name;
            EXPECT_TRUE (PackDownload::isPackInstalled (instruments, "Cut")) << name;
            // Removed so the next format installs into an empty folder.
            instruments.getChildFile ("Cut").deleteRecursively();
        }
    }

    // A folder of the pack's name that no download made keeps every file: the download is refused
    // naming it, and a pasted address takes a free variant of the name. A folder an earlier download
    // left, or one from before downloads left their marker that holds only what this archive holds,
    // is replaced.
    TEST_F (PackDownloadTest, ADownloadNeverChangesAFolderNoDownloadMade)
    {
        // Each case fills the MyDrums folder before the same download, then checks whether it was
        // kept or replaced.
        stageEightZonePack (staging);
        const auto address = serve (makeArchive ("MyDrums.tar.gz"));
        const auto folder = instruments.getChildFile ("MyDrums");
        // The text every kept folder must give: failed, naming the folder as taken.
        const auto taken = DownloadReason::withReason (PackDownload::downloadFailed, DownloadReason::folderTaken ("MyDrums"));

        struct Case
        {
            const char* name;
            juce::StringArray files;
            bool marked;
            bool replaced;
            const char* linkToSamples = nullptr;
            // The files hold the archive's bytes (where it has a file of their path), not the user's...
            bool archiveBytes = false;
            // ...but for this one, which has a byte more.
            const char* edited = nullptr;
        };
        // Only folders that hold exactly the archive's bytes, or that carry the marker, are
        // replaced. "an older download cut short" holds archive copies plus the kit marker and is
        // replaced. "the pack unpacked by hand and edited" holds the user's text in those paths
        // and is kept. "a sample changed" differs by one byte and is kept.
        const Case cases[] = {
            { "the user's own samples", { "kick.wav", "snare.wav", "hat.wav" }, false, false },
            { "the user's file beside the pack's", { "Piano.sfz", "Samples/zone0.wav", "notes.txt" }, false, false },
            { "the user's link to samples elsewhere", {}, false, false, "Samples/Mine" },
            { "the pack unpacked by hand and edited", { "Piano.sfz", "Samples/zone0.wav" }, false, false },
            { "the pack unpacked by hand, a sample changed", { "Piano.sfz", "Samples/zone1.wav" }, false, false, nullptr, true,
              "Samples/zone1.wav" },
            { "an older download cut short", { "Piano.sfz", "Samples/zone0.wav", PackDownload::kitImportedMarker }, false, true,
              nullptr, true },
            { "an earlier download not yet a kit", { "drumkit.xml" }, true, true },
        };
        const auto elsewhere = root.child ("elsewhere");
        elsewhere.getChildFile ("kick.wav").create();
        for (const auto& c : cases)
        {
            folder.deleteRecursively();
            for (int i = 0; i < c.files.size(); ++i)
            {
                const auto file = folder.getChildFile (c.files[i]);
                file.getParentDirectory().createDirectory();
                // Copies the archive's file when the case wants archive bytes and the archive has
                // that path; otherwise writes text that names the file's index.
                if (const auto archives = staging.getChildFile (c.files[i]); c.archiveBytes && archives.existsAsFile())
                    archives.copyFileTo (file);
                else
                    file.replaceWithText ("mine " + juce::String (i));
            }
            // One byte appended makes the file differ from the archive's.
            if (c.edited != nullptr)
                folder.getChildFile (c.edited).appendText ("!");
            // The comma joins both steps under the if: the parent folder is made, then a link to
            // the outside folder is put in the pack folder.
            if (c.linkToSamples != nullptr)
                folder.getChildFile (c.linkToSamples).getParentDirectory().createDirectory(),
                    elsewhere.createSymbolicLink (folder.getChildFile (c.linkToSamples), true);
            // The marker an earlier download writes, with an address as its content.
            if (c.marked)
                folder.getChildFile (PackDownload::installedMarker).replaceWithText ("https://example.org/MyDrums.zip");
            // Taken after setup, so a kept folder must match it exactly.
            const auto before = relativeTree (folder);

            EXPECT_EQ (download (address, "MyDrums"), c.replaced ? juce::String() : taken) << c.name;
            EXPECT_EQ (relativeTree (folder), c.replaced ? relativeTree (staging) : before) << c.name;
            // For kept folders holding the user's own text, every file must still hold exactly
            // that text.
            for (int i = 0; i < c.files.size() && ! c.replaced && ! c.archiveBytes; ++i)
                EXPECT_EQ (folder.getChildFile (c.files[i]).loadFileAsString(), "mine " + juce::String (i)) << c.name;
        }

        // A folder with only a user's file, so the pack's name is taken.
        folder.deleteRecursively();
        folder.getChildFile ("kick.wav").create();
        // The free variant for this address is "MyDrums (2)".
        const auto variant = PackDownload::freeFolderName (instruments, "MyDrums", address);
        EXPECT_EQ (variant, "MyDrums (2)");
        EXPECT_EQ (download (address, variant), "");
        // The same address maps again to the folder it made, so repeating it finds the pack
        // installed instead of making "(3)".
        EXPECT_EQ (PackDownload::freeFolderName (instruments, "MyDrums", address), variant);
        EXPECT_EQ (relativeTree (folder), juce::StringArray ({ "kick.wav" }));
        // A different address gets the next free name, "MyDrums (3)".
        EXPECT_EQ (PackDownload::freeFolderName (instruments, "MyDrums", address + "?other"), "MyDrums (3)");
    }

    // A bsdtar that unpacks, then waits to be let go, as a large pack's unpacking takes its time.
    class PausingTar
    {
    public:
        // The script runs the real bsdtar with the same arguments and stops if it fails. Only for
        // an unpack ("-xf" first) does it create the paused file and then poll every 20 ms until
        // the released file exists; listing calls pass straight through.
        explicit PausingTar (const juce::File& folder) : script (folder.getChildFile ("pausing-bsdtar"))
        {
            script.replaceWithText ("#!/bin/sh\n/usr/bin/bsdtar \"$@\" || exit $?\n"
                                    "[ \"$1\" = -xf ] || exit 0\ntouch '" + paused.getFullPathName() + "'\n"
                                    "while [ ! -e '" + released.getFullPathName() + "' ]; do sleep 0.02; done\n",
                                    false, false, "\n");
            // The script is run directly, so it must be executable.
            script.setExecutePermission (true);
        }

        // Tools with only tar replaced; the rest keep their defaults.
        PackDownload::Tools tools() const
        {
            PackDownload::Tools pausing;
            pausing.tar = script;
            return pausing;
        }

        void waitUntilPaused() const
        {
            // At most 3000 waits of 5 ms, 15 seconds, for the unpack to finish and pause.
            for (int i = 0; i < 3000 && ! paused.exists(); ++i)
                juce::Thread::sleep (5);
            ASSERT_TRUE (paused.exists());
        }

        // Creating the file ends the script's poll, and the download goes on.
        void release() const { released.create(); }

    private:
        juce::File script;
        // These are declared after script and built from it, so the member order must stay as it
        // is.
        juce::File paused = script.getSiblingFile ("paused");
        juce::File released = script.getSiblingFile ("released");
    };

    // While a pack unpacks, everything of it lies in a hidden folder that neither the library nor the
    // installed test sees; a stop then leaves nothing of it and the earlier download's folder as it was.
    TEST_F (PackDownloadTest, APackBeingUnpackedIsSeenByNothingAndAStopLeavesNothing)
    {
        // While bsdtar is paused after unpacking, neither the library scan nor isPackInstalled may
        // see the new files; a stop then leaves the earlier folder intact.
        stageEightZonePack (staging);
        const auto address = serve (makeArchive ("first.zip"));
        // An installed pack whose SFZ must be the only one the library finds.
        const auto other = earlierDownload ("Other", "Other.sfz");

        // First round lets the unpack finish; second round stops it while paused.
        for (const auto stop : { false, true })
        {
            // A fresh script folder each round, so a released file left by the first round cannot
            // let the second pass its pause.
            const TempFolder tarFolder ("ambrel-pausing-tar");
            const PausingTar tar (tarFolder.get());
            // An earlier download of "First" that the new one would replace.
            const auto earlier = earlierDownload ("First", "old.txt");
            const auto earlierTree = relativeTree (earlier);
            std::atomic<bool> stopRequested { false };
            juce::String result;
            std::thread running ([&] {
                // A drum kit download with a stop flag and the pausing tar.
                result = PackDownload::downloadPack (instruments, address, "First", true, &stopRequested, tar.tools());
            });
            tar.waitUntilPaused();

            // Only the other pack's SFZ is found, so the unpacked files are out of the library's
            // sight.
            EXPECT_EQ (InstrumentLibrary::collectRankedSfzFiles ({ instruments }),
                       juce::Array<juce::File> ({ other.getChildFile ("Other.sfz") })) << stop;
            EXPECT_FALSE (PackDownload::isPackInstalled (instruments, "First")) << stop;
            // The earlier folder is untouched while the new pack waits.
            EXPECT_EQ (relativeTree (earlier), earlierTree) << stop;

            // Either the stop flag is raised or the script is let go.
            if (stop)
                stopRequested = true;
            else
                tar.release();
            running.join();
            EXPECT_EQ (result, stop ? DownloadReason::withReason (PackDownload::downloadFailed, DownloadReason::stopped)
                                    : juce::String()) << stop;
            // A stop leaves the earlier folder as it was; a finished download replaces it with the
            // staged files.
            EXPECT_EQ (relativeTree (earlier), stop ? earlierTree : relativeTree (staging)) << stop;
            juce::StringArray left;
            // Lock files are skipped; any other leftover, such as a hidden unpacking folder, would
            // show.
            for (const auto& name : Platform::childNames (instruments))
                if (! name.endsWith (".lock"))
                    left.add (name);
            left.sort (false);
            EXPECT_EQ (left, juce::StringArray ({ "First", "Other" })) << stop;
            // Removed so the next round's earlier download starts fresh.
            earlier.deleteRecursively();
        }
    }

    // A folder the user makes at the pack's name while the pack unpacks is theirs as much as one made
    // before: the download is refused and the folder keeps its file.
    TEST_F (PackDownloadTest, AFolderMadeWhileThePackUnpacksIsKept)
    {
        // A folder made under the pack's name during the pause counts as the user's.
        stageEightZonePack (staging);
        const auto address = serve (makeArchive ("pack.zip"));
        const TempFolder tarFolder ("ambrel-pausing-tar");
        const PausingTar tar (tarFolder.get());
        juce::String result;
        std::thread running ([&] { result = PackDownload::downloadPack (instruments, address, "Mine", false, nullptr, tar.tools()); });
        tar.waitUntilPaused();
        // Made while bsdtar waits, after the unpack has begun.
        instruments.getChildFile ("Mine/song.wav").create();
        tar.release();
        running.join();

        // Refused with folderTaken for "Mine", and song.wav is all the folder holds.
        EXPECT_EQ (result, DownloadReason::withReason (PackDownload::downloadFailed, DownloadReason::folderTaken ("Mine")));
        EXPECT_EQ (relativeTree (instruments.getChildFile ("Mine")), juce::StringArray ({ "song.wav" }));
        // Even the lock file is gone: only the user's folder remains.
        auto left = Platform::childNames (instruments);
        left.sort (false);
        EXPECT_EQ (left, juce::StringArray ({ "Mine" }));
    }

    // 300,000 empty files in 3 MB: refused from the first 100,000 lines of bsdtar's listing, read as it
    // comes, so neither bsdtar nor the reader holds more than a little memory.
    TEST_F (PackDownloadTest, AnArchiveOfTooManyEntriesIsRefusedBeforeUnpacking)
    {
        // 300,000 empty entries, spread over 300 folders of 1000 each by i / 1000.
        constexpr int entries = 300000;
        const auto archive = root.child ("entries.tar.gz");
        {
            // Level 1 gzip; the scope ends here so the stream is finished before the size is read.
            juce::GZIPCompressorOutputStream gzip (new juce::FileOutputStream (archive), 1, true,
                                                   juce::GZIPCompressorOutputStream::windowBitsGZIP);
            for (int i = 0; i < entries; ++i)
            {
                // Header blocks only: each entry is empty, so no data block follows it.
                const auto header = ustarHeader ({ "f" + std::to_string (i / 1000) + "/" + std::to_string (i) });
                gzip.write (header.data(), header.size());
            }
            // Two zero blocks end a tar archive.
            const char end[1024] = {};
            gzip.write (end, sizeof (end));
        }
        // Under 8 MiB, so the refusal cannot come from the archive's size.
        ASSERT_LT (archive.getSize(), 8 << 20);

        // Refused at the limit of 100,000 entries, naming it.
        EXPECT_EQ (download (serve (archive), "Entries"),
                   DownloadReason::withReason (PackDownload::downloadFailed, DownloadReason::entriesOver (100000)));
        // Nothing but the lock file remains.
        EXPECT_EQ (listTree (instruments, PackFolderClaim::lockFileFor (instruments, "Entries")), juce::StringArray());
        // A tool starts as a fork of this process, whose pages it counts until it runs the tool: its
        // peak is measured beyond this process's own (large under the sanitizers).
        rusage self {}, children {};
        ::getrusage (RUSAGE_SELF, &self);
        ::getrusage (RUSAGE_CHILDREN, &children);
        // ru_maxrss counts kilobytes: the largest child may use at most 64 MiB beyond this
        // process's own peak.
        EXPECT_LT (children.ru_maxrss, self.ru_maxrss + 64 * 1024) << "kB, the largest tool beside " << self.ru_maxrss;
    }

    // Hosts often run without a locale, or in the C locale, where bsdtar skips every UTF-8 name.
    TEST_F (PackDownloadTest, AUtf8NamedPackInstallsWholeInTheCLocale)
    {
        // A folder and an SFZ with names outside ASCII, written as raw UTF-8.
        const auto folder = staging.getChildFile (juce::CharPointer_UTF8 ("Fl\xc3\xbcgel"));
        stageEightZonePack (folder);
        folder.getChildFile ("Piano.sfz").moveFileTo (folder.getChildFile (juce::CharPointer_UTF8 ("\xe3\x83\x94\xe3\x82\xa2\xe3\x83\x8e.sfz")));
        const auto address = serve (makeArchive ("utf8.zip"));

        // LC_ALL and LC_CTYPE unset and LANG set to C make the C locale, the case bsdtar
        // mishandles.
        const testing_support::ScopedEnvironment noLocale ("LC_ALL", nullptr), cType ("LC_CTYPE", nullptr), plain ("LANG", "C");
        EXPECT_EQ (download (address, "Utf8"), "");
        // Every file arrives under its name, so none was skipped.
        EXPECT_EQ (relativeTree (instruments.getChildFile ("Utf8")), relativeTree (staging));
    }

    // A secure address is never followed to plain http: the plain server is never asked.
    TEST_F (PackDownloadTest, AnHttpsAddressIsNotRedirectedToHttp)
    {
        // An https address that redirects to http must fail without the plain server being asked.
        stageSfzPack();
        const auto plainAddress = serve (makeArchive ("pack.zip"));
        // A TLS server whose only reply redirects to the plain address.
        const LocalTlsRedirect secure (root.child ("certificate.pem"), plainAddress);
        // curl reads CURL_CA_BUNDLE, so the secure server's own certificate is trusted and only
        // the redirect can fail.
        const testing_support::ScopedEnvironment trusted ("CURL_CA_BUNDLE", root.child ("certificate.pem").getFullPathName().toRawUTF8());

        EXPECT_TRUE (download (secure.baseUrl() + "/pack.zip", "Secure").startsWith (PackDownload::downloadFailed));
        // The secure server was asked once and the plain server never; the redirect was not
        // followed.
        EXPECT_EQ (secure.requestCount(), 1);
        EXPECT_TRUE (server.requests().empty());
        EXPECT_EQ (listTree (instruments, PackFolderClaim::lockFileFor (instruments, "Secure")), juce::StringArray());
        // The plain address, given directly, still installs.
        EXPECT_EQ (download (plainAddress, "Plain"), "");
    }

    // Pasted addresses whose names would be the download's own files, or that end in a segment naming
    // nothing, give folders of their own and leave the packs they resemble installable.
    TEST_F (PackDownloadTest, PastedAddressesLeaveOtherPacksInstallable)
    {
        // Addresses are mapped to folder names and downloaded in order, so each case sees the
        // folders the earlier ones made.
        stageSfzPack();
        const auto archive = readBytes (makeArchive ("TestPack.zip"));
        server.setReply ({ 200, archive });
        struct Case
        {
            const char* path;
            const char* folder;
        };
        // The table gives the mapping: ".TestPack.lock.zip" becomes "TestPack", a later
        // "TestPack.pkg.zip" finds it taken and becomes "TestPack (2)", a last segment "download"
        // gives way to the one before it, with or without a trailing slash, and "TestPack.tar.gz"
        // becomes "TestPack (3)".
        const Case cases[] = {
            { "/.TestPack.lock.zip", "TestPack" },
            { "/TestPack.pkg.zip", "TestPack (2)" },
            { "/files/PackA/download", "PackA" },
            { "/files/PackB/download/", "PackB" },
            { "/TestPack.tar.gz", "TestPack (3)" },
        };
        for (const auto& c : cases)
        {
            const auto address = server.baseUrl() + c.path;
            // The name taken from the address, then made free in the Instruments folder for that
            // address.
            const auto folder = PackDownload::freeFolderName (instruments, SoundsPanel::folderFromAddress (address), address);
            EXPECT_EQ (folder, c.folder) << c.path;
            EXPECT_EQ (download (address, folder), "") << c.path;
            EXPECT_TRUE (PackDownload::isPackInstalled (instruments, folder)) << c.path;
        }
        // No lock file outlives its download.
        EXPECT_FALSE (PackFolderClaim::lockFileFor (instruments, "TestPack").exists());
        // With TestPack gone, a download into that name works again.
        instruments.getChildFile ("TestPack").deleteRecursively();
        EXPECT_EQ (download (server.baseUrl() + "/catalogue/TestPack.zip", "TestPack"), "");
        // None of the download's own names is left as a plain folder beside the pack.
        for (const auto* name : { ".TestPack.lock", "TestPack.pkg", "TestPack.tar" })
            EXPECT_FALSE (Platform::isPlainFolder (instruments.getChildFile (name))) << name;
    }
}

namespace
{
    // A transfer ends by the stall rule, not by a clock: a slow one that keeps delivering runs past the
    // stall's stretch to its end, one whose server stops sending or never answers ends soon after the
    // stretch, and a stop ends any of them at once.
    TEST_F (PackDownloadTest, TransfersEndByTheStallRuleNotByAClock)
    {
        // Noise samples keep the zip from shrinking, so the slow cases take the time they are
        // given.
        stageEightZonePack (staging);
        const auto archive = readBytes (makeArchive ("slow.zip"));
        PackDownload::Limits stall;
        // A stall is under 4000 bytes a second for a whole second.
        stall.stallSeconds = 1;
        stall.stallBytesPerSecond = 4000;
        const auto failed = [] (const juce::String& reason) { return DownloadReason::withReason (PackDownload::downloadFailed, reason); };

        struct Case
        {
            const char* name;
            LocalHttpServer::Reply reply;
            juce::String result;
            bool stop = false;
        };
        // A third of the archive per second, well above the stall rate, so the transfer takes
        // about three seconds.
        const auto steadyRate = (int) archive.size() / 3;
        // Success, silence after half, no answer at all, and a stop during the silence; each gives
        // its own reason.
        const Case cases[] = {
            { "slow and steady for three stretches", { 200, archive, {}, 0, false, false, false, false, steadyRate }, "" },
            { "stops sending halfway", { 200, archive, {}, 0, false, false, false, false, 0, (int) archive.size() / 2 },
              failed (DownloadReason::stoppedSending) },
            { "accepts and never answers", { 200, archive, {}, 0, true }, failed (DownloadReason::timedOut) },
            { "stopped while the server is silent", { 200, archive, {}, 0, true }, failed (DownloadReason::stopped), true },
        };
        for (const auto& c : cases)
        {
            server.setReply (c.reply);
            std::atomic<bool> stopRequested { false };
            // Only in the stop case, the flag is raised after 300 ms.
            std::thread stopper ([&] {
                if (c.stop)
                    juce::Thread::sleep (300), stopRequested = true;
            });
            const auto started = juce::Time::getMillisecondCounter();
            // A stop is heard at once even under the real limits.
            const auto result = PackDownload::downloadPack (instruments, server.baseUrl() + "/slow.zip", "Slow", false,
                                                            &stopRequested, {}, c.stop ? PackDownload::Limits() : stall);
            const auto took = juce::Time::getMillisecondCounter() - started;
            stopper.join();
            EXPECT_EQ (result, c.result) << c.name;
            // Every case ends well within 20 s, and a stop within 3 s.
            EXPECT_LT (took, c.stop ? 3000u : 20000u) << c.name;
            if (c.result.isEmpty())
            {
                // The steady transfer takes over 2 s, past the 1 s stall window, so the window is
                // no deadline.
                EXPECT_GT (took, 2000u) << c.name;
            }
            // Nothing outside the pack folder is left; the folder itself is removed before the
            // next case.
            EXPECT_EQ (listTree (instruments, instruments.getChildFile ("Slow")), juce::StringArray()) << c.name;
            instruments.getChildFile ("Slow").deleteRecursively();
        }
        const auto arguments = PackDownload::makeCurlArguments (juce::File ("/usr/bin/curl"), juce::File ("/i/P.pkg"), "http://x/");
        // Curl aborts when the speed stays below 1024 bytes a second for 60 seconds.
        EXPECT_EQ (arguments[arguments.indexOf ("--speed-time") + 1], "60");
        EXPECT_EQ (arguments[arguments.indexOf ("--speed-limit") + 1], "1024");
    }

    // Runs the download in a process of its own as a user who is not root: "nobody" through setpriv when
    // the tests run as root, else as the tests' own user.
    class DownloadAsOrdinaryUser
    {
    public:
        // Checks in order: setpriv present, the test folder handed to nobody, nobody able to write
        // it. The first failure becomes the skip reason.
        explicit DownloadAsOrdinaryUser (const juce::File& root) : asRoot (::geteuid() == 0)
        {
            if (asRoot && ! juce::File (setpriv).existsAsFile())
                skipReason = "setpriv is not installed";
            else if (asRoot && Platform::ChildProcessRunner::run ({ "/bin/chown", "-R", "nobody:nogroup", root.getFullPathName() }, 60000).exitCode != 0)
                skipReason = "cannot give the test folder to nobody";
            else if (run ({ "/usr/bin/test", "-w", root.getFullPathName() }).second != 0)
                skipReason = "nobody cannot reach the test folder";
        }

        // The result text the download printed, and the program's exit code.
        std::pair<juce::String, int> download (const juce::File& instruments, const juce::String& address, const juce::String& folder,
                                               const juce::File& tar = {})
        {
            // Runs the separate download program named by AMBREL_DOWNLOAD_PACK with the
            // Instruments folder, address and folder name.
            juce::StringArray command { AMBREL_DOWNLOAD_PACK, instruments.getFullPathName(), address, folder };
            // A tar path is passed on only when given; otherwise the program uses its default.
            if (tar != juce::File())
                command.add (tar.getFullPathName());
            return run (command);
        }

        bool asRoot;
        juce::String skipReason;

    private:
        // As root, the command is prefixed with setpriv so it runs as nobody with no groups.
        std::pair<juce::String, int> run (juce::StringArray command)
        {
            if (asRoot)
            {
                juce::StringArray asNobody { setpriv, "--reuid=nobody", "--regid=nogroup", "--clear-groups" };
                asNobody.addArray (command);
                command = asNobody;
            }
            juce::ChildProcess child;
            // A failed start returns exit code -1 and "not started".
            if (! child.start (command))
                return { "not started", -1 };
            const auto output = child.readAllProcessOutput();
            child.waitForProcessToFinish (60000);
            // Returns the printed text after "result: " with trailing whitespace trimmed, and the
            // exit code.
            return { output.fromFirstOccurrenceOf ("result: ", false, false).trimEnd(), (int) child.getExitCode() };
        }

        static constexpr const char* setpriv = "/usr/bin/setpriv";
    };

    // Archives made from read-only media unpack folders their owner may not write: a failed one still
    // leaves nothing, and the right archive then installs whole. A leftover the download cannot remove
    // is named, and nothing is unpacked into it.
    TEST_F (PackDownloadTest, AsAnOrdinaryUserReadOnlyFoldersAndStuckLeftoversAreHandled)
    {
        // The first archive holds read-only folders and no SFZ.
        stageSfzPack ("Inner");
        // Renaming the SFZ to a text file leaves the archive with nothing to play.
        staging.getChildFile ("Inner/Piano.sfz").moveFileTo (staging.getChildFile ("Inner/Read me.txt"));
        // Read-only while the archive is made, so the archive records folders their owner may not
        // write.
        for (const auto* folder : { "Inner", "." })
            staging.getChildFile (folder).setReadOnly (true);
        const auto withoutSfz = readBytes (makeArchive ("nosfz.tar.gz"));
        // Made writable again so staging can be deleted.
        for (const auto* folder : { "Inner", "." })
            staging.getChildFile (folder).setReadOnly (false);
        staging.deleteRecursively();
        stageEightZonePack (staging);
        ::chmod (staging.getChildFile ("Samples").getFullPathName().toRawUTF8(), 0555);
        const auto rightBytes = readBytes (makeArchive ("right.zip"));
        ::chmod (staging.getChildFile ("Samples").getFullPathName().toRawUTF8(), 0755);

        DownloadAsOrdinaryUser user (root.get());
        if (user.skipReason.isNotEmpty())
            GTEST_SKIP() << user.skipReason;

        server.setReply ({ 200, withoutSfz });
        // As nobody, the archive without an SFZ fails with nothingInside.
        EXPECT_EQ (user.download (instruments, server.baseUrl() + "/nosfz.tar.gz", "TestPack").first,
                   DownloadReason::withReason (PackDownload::noSfzFound, DownloadReason::nothingInside));
        // Even the read-only folders it unpacked are gone.
        EXPECT_EQ (Platform::childNames (instruments), juce::StringArray());
        server.setReply ({ 200, rightBytes });
        // The right archive then installs whole, with nothing else beside it.
        EXPECT_EQ (user.download (instruments, server.baseUrl() + "/right.zip", "TestPack").first, "");
        EXPECT_EQ (relativeTree (instruments.getChildFile ("TestPack")), relativeTree (staging));
        EXPECT_EQ (Platform::childNames (instruments), juce::StringArray ({ "TestPack" }));

        // Only root can make a folder that nobody cannot remove.
        if (! user.asRoot)
            return;
        // Root's folder among nobody's: nobody can neither empty nor remove it.
        const auto stuck = instruments.getChildFile (".Stuck.unpacking");
        // Root makes this, in nobody's Instruments folder, at the name of an unpacking folder.
        stuck.getChildFile ("root's/file").create();
        // The download names the folder it cannot remove and unpacks nothing into it.
        EXPECT_EQ (user.download (instruments, server.baseUrl() + "/right.zip", "Stuck").first,
                   DownloadReason::withReason (PackDownload::downloadFailed, DownloadReason::cannotRemove (stuck)));
        EXPECT_EQ (relativeTree (stuck), juce::StringArray ({ "root's/file" }));
        EXPECT_FALSE (instruments.getChildFile ("Stuck").exists());
    }

    // bsdtar unpacked every file, and the unpacked folder's mode then cannot be set, as on a mount of
    // root's that a user downloads into: the failure names that step with the system's reason, not the
    // unpacking, and leaves nothing.
    TEST_F (PackDownloadTest, AFolderWhoseModeCannotBeSetIsNamedForThatStep)
    {
        // The script unpacks, then puts a link to a folder the user does not own where the pack
        // was unpacked.
        stageEightZonePack (staging);
        const auto address = serve (makeArchive ("pack.zip"));
        // Unpacks, then puts in the folder's place one of another owner's ($6 follows -C).
        const TempFolder othersFolder ("ambrel-others-folder");
        ASSERT_EQ (::chmod (othersFolder.get().getFullPathName().toRawUTF8(), 0755), 0);
        // As root, the download runs as nobody, so root's temporary folder is not nobody's; as
        // another user, "/" is not theirs.
        const auto notOwned = ::geteuid() == 0 ? othersFolder.get() : juce::File ("/");
        const auto script = root.child ("bsdtar");
        // makeTarArguments gives "-xf archive --no-same-owner --no-same-permissions -C folder", so
        // the folder is the sixth argument, $6.
        ASSERT_TRUE (script.replaceWithText ("#!/bin/sh\n/usr/bin/bsdtar \"$@\" || exit $?\n[ \"$1\" = -xf ] || exit 0\n"
                                             "rm -rf \"$6\" && ln -s '" + notOwned.getFullPathName() + "' \"$6\"\n",
                                             false, false, "\n"));
        ASSERT_TRUE (script.setExecutePermission (true));

        DownloadAsOrdinaryUser user (root.get());
        if (user.skipReason.isNotEmpty())
            GTEST_SKIP() << user.skipReason;
        // The failure names setting the permissions, not the unpacking, along with the system's
        // reason.
        EXPECT_EQ (user.download (instruments, address, "Pack", script).first,
                   DownloadReason::withReason (PackDownload::downloadFailed,
                                               "could not set the permissions of the unpacked pack: the file system does not allow this"));
        // Nothing is left in Instruments.
        EXPECT_EQ (Platform::childNames (instruments), juce::StringArray());
        // The other owner's folder still exists: removing the link did not remove its target.
        EXPECT_TRUE (othersFolder.get().isDirectory());
    }

    // Run as root, bsdtar would keep the archive's owners, set-id bits and devices: a pack keeps none of
    // them, whoever runs the instrument.
    TEST_F (PackDownloadTest, AsRootAPackKeepsNoOwnersSetIdBitsOrDevices)
    {
        // Only root can unpack entries with other owners or devices.
        if (::geteuid() != 0)
            GTEST_SKIP() << "only root can unpack other owners and devices";
        const std::string sfz = "<region> sample=piano.wav\n", tool = "#!/bin/sh\n";
        // Pads data to a whole block, e.g. the SFZ's 26 bytes get 486 zeros.
        const auto padded = [] (const std::string& bytes) { return bytes + std::string ((512 - bytes.size() % 512) % 512, '\0'); };
        std::string tar;
        // A plain SFZ, a set-id tool, a setuid tool of another owner, a sticky world-writable
        // folder of another owner, two devices and a FIFO.
        tar += ustarHeader ({ "Piano.sfz", 0644, '0', 0, sfz.size() }) + padded (sfz);
        tar += ustarHeader ({ "bin/", 0755, '5' });
        tar += ustarHeader ({ "bin/set-id", 06755, '0', 0, tool.size() }) + padded (tool);
        tar += ustarHeader ({ "bin/theirs", 04777, '0', 1234, tool.size() }) + padded (tool);
        tar += ustarHeader ({ "shared/", 01777, '5', 1234 });
        tar += ustarHeader ({ "piano.wav", 0644, '4', 0, 0, 7, 0 });
        tar += ustarHeader ({ "null.wav", 0666, '3', 0, 0, 1, 3 });
        tar += ustarHeader ({ "pipe.wav", 0644, '6' });
        // Two zero blocks end the archive.
        tar += std::string (1024, '\0');
        server.setReply ({ 200, tar });

        // A fixed umask makes the group and other write check below independent of the test
        // runner's umask.
        const auto previousMask = ::umask (022);
        EXPECT_EQ (download (server.baseUrl() + "/owners.tar", "Owners"), "");
        ::umask (previousMask);

        const auto pack = instruments.getChildFile ("Owners");
        juce::StringArray kept;
        for (const auto& entry : juce::RangedDirectoryIterator (pack, true, "*", juce::File::findFilesAndDirectories))
        {
            struct stat info {};
            ASSERT_EQ (::lstat (entry.getFile().getFullPathName().toRawUTF8(), &info), 0);
            const auto name = entry.getFile().getRelativePathFrom (pack);
            kept.add (name);
            // Only plain files and folders, without set-id or sticky bits, not writable by group
            // or others, owned by the user running the download.
            EXPECT_TRUE (S_ISREG (info.st_mode) || S_ISDIR (info.st_mode)) << name;
            EXPECT_EQ (info.st_mode & (S_ISUID | S_ISGID | S_ISVTX), 0u) << name;
            EXPECT_EQ (info.st_mode & 022, 0u) << name;
            EXPECT_EQ (info.st_uid, ::geteuid()) << name;
            EXPECT_EQ (info.st_gid, ::getegid()) << name;
        }
        kept.sort (false);
        // The devices and the FIFO are gone; everything else remains, plus the installed marker.
        juce::StringArray expected { "Piano.sfz", "bin", "bin/set-id", "bin/theirs", "shared" };
        expected.add (PackDownload::installedMarker);
        expected.sort (false);
        EXPECT_EQ (kept, expected);
    }

    // An address whose last segment is 249 bytes of UTF-8, as it stands or percent-encoded, installs
    // under a name that leaves room for every name the download makes from it.
    TEST_F (PackDownloadTest, ALongNonAsciiAddressInstallsUnderABoundedName)
    {
        // A 249-byte UTF-8 segment, as it stands and percent-encoded, each install under a name
        // short enough for the suffixes the download adds.
        stageSfzPack();
        server.setReply ({ 200, readBytes (makeArchive ("pack.zip")) });
        juce::String segment, encoded;
        // 83 three-byte characters give 249 bytes; the encoded form writes the same bytes as
        // percent escapes.
        for (int i = 0; i < 83; ++i)
            segment << juce::String (juce::CharPointer_UTF8 ("\xe3\x83\x94")), encoded << "%E3%83%94";
        ASSERT_EQ (segment.getNumBytesAsUTF8(), 249u);

        for (const auto& last : { segment, encoded })
        {
            const auto address = server.baseUrl() + "/" + last + ".zip";
            const auto folder = PackDownload::freeFolderName (instruments, SoundsPanel::folderFromAddress (address), address);
            // The folder name fits maxFolderNameBytes.
            EXPECT_LE ((int) folder.getNumBytesAsUTF8(), PackDownloadFiles::maxFolderNameBytes) << folder;
            // The name is a prefix of the segment before any " (n)" suffix, so the second address,
            // decoding to the same segment, gets a variant of it.
            EXPECT_TRUE (segment.startsWith (folder.upToFirstOccurrenceOf (" (", false, false))) << folder;
            EXPECT_EQ (download (address, folder), "") << folder;
            EXPECT_TRUE (PackDownload::isPackInstalled (instruments, folder)) << folder;
        }
        // Every name in Instruments, marker and lock files included, stays within 255 bytes.
        for (const auto& name : Platform::childNames (instruments))
            EXPECT_LE (name.getNumBytesAsUTF8(), 255u) << name;
        // Percent escapes that form UTF-8 are decoded; ones that do not are kept as written.
        EXPECT_EQ (SoundsPanel::folderFromAddress ("https://example.org/Fl%C3%BCgel%20Grand.7z"),
                   juce::String (juce::CharPointer_UTF8 ("Fl\xc3\xbcgel Grand")));
        EXPECT_EQ (SoundsPanel::folderFromAddress ("https://example.org/%FF%FE.7z"), "%FF%FE");
        // A name one byte over the limit is not a plain folder name.
        EXPECT_FALSE (PackDownload::isPlainFolderName (juce::String::repeatedString ("x", PackDownloadFiles::maxFolderNameBytes + 1)));
    }

    // What downloads killed mid-transfer and mid-unpack left is gone after the next start; what a
    // download still running in another process holds stays.
    TEST_F (PackDownloadTest, WhatAKilledDownloadLeftIsGoneAfterTheNextStart)
    {
        // One download is killed while its archive arrives and one while it unpacks; a lock held
        // by a running process must survive the next start.
        stageEightZonePack (staging);
        const auto archive = readBytes (makeArchive ("pack.zip"));
        // The last reply field makes the server stop after half the archive, so the first download
        // hangs mid-transfer.
        server.setReply ({ 200, archive, {}, 0, false, false, false, false, 0, (int) archive.size() / 2 });
        const auto address = server.baseUrl() + "/pack.zip";
        // Waits up to 2000 times 5 ms, ten seconds.
        const auto waitFor = [] (const std::function<bool()>& condition)
        {
            for (int i = 0; i < 2000 && ! condition(); ++i)
                juce::Thread::sleep (5);
            return condition();
        };

        juce::ChildProcess midTransfer;
        ASSERT_TRUE (midTransfer.start (juce::StringArray { AMBREL_DOWNLOAD_PACK, instruments.getFullPathName(), address, "Transfer" }, 0));
        // curl writes through a buffer: of the half that came, some stays in it.
        ASSERT_TRUE (waitFor ([&] { return instruments.getChildFile ("Transfer.pkg").getSize() >= (juce::int64) archive.size() / 4; }));

        // Started while the other still runs (its claim removes what no running download holds), from
        // a server of its own: the first one serves one connection at a time.
        LocalHttpServer wholeServer;
        wholeServer.setReply ({ 200, archive });
        const TempFolder tarFolder ("ambrel-pausing-tar");
        const PausingTar tar (tarFolder.get());
        juce::ChildProcess midUnpack;
        // A second download program, with the pausing tar, stops after unpacking.
        ASSERT_TRUE (midUnpack.start (juce::StringArray { AMBREL_DOWNLOAD_PACK, instruments.getFullPathName(),
                                                          wholeServer.baseUrl() + "/pack.zip", "Unpack",
                                                          tar.tools().tar.getFullPathName() }, 0));
        tar.waitUntilPaused();
        // Both are killed without cleaning up.
        for (auto* download : { &midTransfer, &midUnpack })
            download->kill(), download->waitForProcessToFinish (10000);

        // Another process holds the lock for "Running", whose archive must stay.
        const LockInAnotherProcess running (PackFolderClaim::lockFileFor (instruments, "Running"));
        ASSERT_TRUE (running.held);
        instruments.getChildFile ("Running.pkg").replaceWithText ("still coming");
        auto left = Platform::childNames (instruments);
        left.sort (false);
        // Eight entries: the two killed downloads' leftovers, among them the five named below, and
        // Running's two.
        ASSERT_EQ (left.size(), 8) << left.joinIntoString (", ");
        for (const auto* name : { "Transfer.pkg", "Transfer.pkg.headers", ".Transfer.lock", "Unpack.pkg", ".Unpack.lock" })
            EXPECT_TRUE (left.contains (name)) << name;

        juce::ChildProcess nextStart;
        // A separate program constructs the processor with this data folder, as the next start
        // does.
        ASSERT_TRUE (nextStart.start (juce::StringArray { AMBREL_CONSTRUCT_PROCESSOR, root.child ("data").getFullPathName() }, 0));
        ASSERT_TRUE (nextStart.waitForProcessToFinish (120000));
        left = Platform::childNames (instruments);
        left.sort (false);
        // Only what the running download holds is left.
        EXPECT_EQ (left, juce::StringArray ({ ".Running.lock", "Running.pkg" }));
    }
}
