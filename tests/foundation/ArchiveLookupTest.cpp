/*
 * Checks which archive a file name is served from, and what happens to open records and streams
 * when archives or volumes change. The fixture writes small archives into two temporary folders,
 * loads a manifest that lists them, and answers volume requests through a recording callback.
 * Since each member's content names its archive, comparing the text read with the expected text
 * shows which copy was chosen. Names are opened in two ways, by id through Content and as a
 * standard stream through StreamContent, and the two differ in a few rules tested here.
 */
#include "foundation/BFLoader.h"
#include "foundation/BigFile.h"
#include "foundation/FileManager.h"

#include "bfpack/BigFileWriter.h"
#include "foundation/FileTestHelpers.h"
#include "platform/win32/Volumes.h"
#include "support/CoreLinkDouble.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>

namespace {

using Storage = CBigFileWriter::Storage;

// An archive whose members hold "<archive>:<member>", so a read tells where it came from.
void SaveArchive(const TempFolder& root, const std::string& path, const std::vector<std::string>& members,
                 Storage storage = Storage::Stored)
{
    CBigFileWriter writer;
    // The part after the last slash names the archive in the content: "Install/cd1/cmn_cmn.bf"
    // gives "cmn_cmn.bf". Without a slash, npos + 1 wraps to 0 and the whole path is used.
    std::string name = path.substr(path.find_last_of('/') + 1);
    for (const std::string& member : members)
        writer.AddFile(member, name + ":" + member, storage);
    root.Write(path, "");
    ASSERT_TRUE(writer.Save(root.Path() + "/" + path));
}

// Language FR, quality MED. Volume 0's archives were copied to "cd1\"; volume 1's are read
// from the disc in E:; the patch archive lies in "LOC\FR\".
class ArchiveLookup : public testing::Test {
protected:
    // Two different archives share the name cmn_cmn.bf: volume 0's holds common.txt, the disc's
    // holds disc.txt. both.txt lies in both archives of volume 0, and both2.txt in the patch and
    // on the disc, so the order of the search decides which copy is read. One archive is
    // compressed and the others are stored, so lookups cover both kinds.
    ArchiveLookup()
    {
        core.logEnabled = true;
        requests.files = &files;
        files.SetVolumeCallback(&VolumeRequests::Callback, &requests);
        files.SetDiscFolder("datas");
        files.SetDataPath((root.Path() + "/Install").c_str());
        SaveArchive(root, "Install/cd1/loc_FR_med.bf", {"both.txt", "Img\\Loc.jpg"});
        SaveArchive(root, "Install/cd1/cmn_cmn.bf", {"both.txt", "common.txt", "Img/Shared.jpg"}, Storage::Compressed);
        SaveArchive(disc, "Datas/cmn_cmn.bf", {"disc.txt", "both2.txt"});
        SaveArchive(root, "Install/LOC/FR/patch.bf", {"patched.txt", "both2.txt"});
        SetVolumeFolders({{'E', disc.Path(), "FENDRAL_2"}});
        // Requests for volume 1 are answered with drive 4, which is E counting from A as 0, the
        // letter mapped to the disc folder just above.
        requests.drives[1] = 4;
        root.Write("Install/CMN/CMN/INS/Install.ins", "SetGameVersion(1.0.0)\n"
                                                      "AddBigFile(\"loc_FR_med.bf\",0,1)\n"
                                                      "AddBigFile(\"cmn_cmn.bf\",0,1)\n"
                                                      "AddBigFile(\"cmn_cmn.bf\",1,0)\n"
                                                      "AddFile(\"both.txt\",0,1)\n"
                                                      "AddFile(\"common.txt\",0,1)\n"
                                                      "AddFile(\"Img\\Loc.jpg\",0,1)\n"
                                                      "AddFile(\"img\\shared.jpg\",0,1)\n"
                                                      "AddFile(\"absent.txt\",0,1)\n"
                                                      "AddFile(\"disc.txt\",1,1)\n"
                                                      "AddFile(\"patched.txt\",254,0)\n"
                                                      "AddFile(\"both2.txt\",254,0)\n"
                                                      "AddFile(\"both2.txt\",1,0)\n"
                                                      "AddFile(\"loose.txt\",255,1)\n");
        // A constructor cannot use the ASSERT macros, which return from the function, so a
        // manifest that fails to load is reported here and the test body still runs.
        EXPECT_TRUE(files.LoadManifest("INS\\Install.ins"));
    }
    // The drive mapping is set by a free function and would outlast the fixture, so it is cleared
    // before the temporary disc folder goes away.
    ~ArchiveLookup() override { SetVolumeFolders({}); }

    std::string Content(const char* name) { return OpenAndRead(files, name); }
    std::string StreamContent(const char* name) { return ::StreamContent(files, name); }

    TempFolder root;
    TempFolder disc;
    CoreLinkDouble core;
    // Bound to a member of core, so core must stay declared before it.
    CFileManager& files = core.files;
    VolumeRequests requests;
};

TEST_F(ArchiveLookup, FindsMembersInTheDocumentedOrder)
{
    struct Case {
        const char* name;
        std::string expected;
        std::vector<int> asked; // volume requests made so far
    };
    // The order of the rows matters, because asked grows over the whole run. both2.txt comes from
    // the patch archive at first; disc.txt then causes the one request for volume 1, and from
    // there on the same name is served by the disc's archive without a second request.
    const Case cases[] = {
        {"both.txt", "loc_FR_med.bf:both.txt", {}},
        {"BOTH.TXT", "loc_FR_med.bf:both.txt", {}},
        {"common.txt", "cmn_cmn.bf:common.txt", {}},
        {"img\\loc.jpg", "loc_FR_med.bf:Img\\Loc.jpg", {}},
        {"Img/Shared.jpg", "cmn_cmn.bf:Img/Shared.jpg", {}},
        {"absent.txt", "", {}},
        {"loose.txt", "", {}}, // in-archive on the data folder: never found
        {"patched.txt", "patch.bf:patched.txt", {}},
        {"both2.txt", "patch.bf:both2.txt", {}}, // volume 1's drive is not known yet
        {"disc.txt", "cmn_cmn.bf:disc.txt", {1}},
        {"both2.txt", "cmn_cmn.bf:both2.txt", {1}}, // now it is
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Content(c.name), c.expected) << c.name;
        EXPECT_EQ(requests.asked, c.asked) << c.name;
    }
}

// Names the engine composes (a loader's folder, a separator, then a name that begins with one)
// find the entry and the member with every caller: a run of backslashes counts as one and "."
// parts go. '/' stays a separator of the opening by id alone.
TEST_F(ArchiveLookup, ARunOfSeparatorsFindsTheMemberOfItsSingleForm)
{
    struct Case {
        const char* name;
        std::string byId;
        std::string byStream;
    };
    const std::string loc = "loc_FR_med.bf:Img\\Loc.jpg";
    const std::string shared = "cmn_cmn.bf:Img/Shared.jpg";
    // Opened by id, "/" and "\" match each other, so Img\\\Shared.jpg finds the member stored as
    // Img/Shared.jpg. A stream finds that member through backslashes but gets nothing for a name
    // written with "/".
    const Case cases[] = {
        {"Img\\\\Loc.jpg", loc, loc},   {"img\\.\\LOC.JPG", loc, loc},   {"Img\\\\\\Shared.jpg", shared, shared},
        {"Img/Shared.jpg", shared, ""}, {"Img//Shared.jpg", shared, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Content(c.name), c.byId) << c.name;
        EXPECT_EQ(StreamContent(c.name), c.byStream) << c.name;
    }
    EXPECT_EQ(files.GetVolumeList("IMG\\\\loc.jpg"), std::vector<std::uint8_t>{0});
    // A model's loader puts its folder, separator included, before such a name.
    CBFLoader loader("Img\\");
    // Prefix and name join to Img\\Loc.jpg with two backslashes, which must count as one.
    std::istream* stream = loader.Open("\\Loc.jpg", std::ios::in);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(*stream), {}), loc);
    loader.Close(stream);
}

TEST_F(ArchiveLookup, StreamsReadMembersWithStandardSeeks)
{
    EXPECT_EQ(StreamContent("common.txt"), "cmn_cmn.bf:common.txt");
    EXPECT_EQ(StreamContent("patched.txt"), "patch.bf:patched.txt");
    // The same steps run on a stored and a compressed member, so seeking must not depend on how
    // the bytes are kept. The first letter of the name tells the two apart in the expectations
    // below.
    for (const char* name : {"both.txt", "common.txt"}) { // stored, compressed
        std::istream* stream = files.OpenStream(name, std::ios::in | std::ios::binary);
        ASSERT_NE(stream, nullptr) << name;
        EXPECT_EQ(stream->peek(), name[0] == 'b' ? 'l' : 'c');
        EXPECT_EQ(stream->tellg(), 0);
        stream->seekg(-3, std::ios::end);
        char tail[4] = {};
        stream->read(tail, 3);
        EXPECT_STREQ(tail, "txt") << name;
        EXPECT_EQ(stream->peek(), std::char_traits<char>::eof());
        // The peek past the last byte set the end-of-file state, which is cleared before the next
        // moves.
        stream->clear();
        stream->seekg(3, std::ios::beg);
        // 3 from the start plus 2 lands on offset 5: "loc_FR_med.bf" has R there and "cmn_cmn.bf"
        // has m.
        stream->seekg(2, std::ios::cur);
        EXPECT_EQ(stream->tellg(), 5);
        EXPECT_EQ(stream->get(), name[0] == 'b' ? 'R' : 'm');
        // One byte past the end must fail the stream, and CloseStream must still accept it in that
        // state.
        stream->seekg(1, std::ios::end);
        EXPECT_TRUE(stream->fail()) << "past the end";
        EXPECT_TRUE(files.CloseStream(stream));
    }
}

TEST_F(ArchiveLookup, AnArchiveThatCannotBeOpenedEndsTheSearch)
{
    files.Reset();
    // Set again after the reset; the data path is not, and the manifest below still loads from it.
    files.SetVolumeCallback(&VolumeRequests::Callback, &requests);
    root.Write("Install/CMN/CMN/INS/Install.ins", "AddBigFile(\"cmn_med.bf\",0,1)\n"
                                                  "AddBigFile(\"cmn_cmn.bf\",0,1)\n"
                                                  "AddFile(\"common.txt\",0,1)\n");
    ASSERT_TRUE(files.LoadManifest("INS\\Install.ins"));
    EXPECT_EQ(Content("common.txt"), ""); // cmn_med.bf is listed but missing
    // A file that exists but is no archive stops the search just as a missing one does, although
    // cmn_cmn.bf, next in the list, holds the name. The last step shows that the failure is not
    // remembered: once cmn_med.bf is valid it is opened, lacks common.txt, and the search moves
    // on.
    root.Write("Install/cd1/cmn_med.bf", "not an archive");
    EXPECT_EQ(Content("common.txt"), "");
    SaveArchive(root, "Install/cd1/cmn_med.bf", {"other.txt"});
    EXPECT_EQ(Content("common.txt"), "cmn_cmn.bf:common.txt"); // opened at last, then passed
}

// The archives exist on disk, but their members have no path of their own, so LocateFile refuses
// them and leaves the output string empty.
TEST_F(ArchiveLookup, MembersAreNeverLocatedAsPaths)
{
    std::string located;
    EXPECT_FALSE(files.LocateFile(located, "both.txt"));
    EXPECT_FALSE(files.LocateFile(located, "patched.txt"));
    EXPECT_TRUE(located.empty());
}

// both.txt is open from volume 0 when disc.txt needs volume 1. The request empties the older
// record: its handle becomes -1 and reads give 0 bytes, while its id can still be closed. The
// record being opened survives and reads normally, but a write to a member gives 0.
TEST_F(ArchiveLookup, AVolumeRequestEmptiesOtherRecords)
{
    std::uint32_t member = 0;
    ASSERT_TRUE(files.Open(member, "both.txt", "rb"));
    COpenFile* record = files.GetOpenFile(member);
    ASSERT_TRUE(record->IsMember());
    EXPECT_NE(record->GetHandle(), -1);
    // Nothing has been read yet, so the whole size still remains.
    EXPECT_EQ(record->Size(), files.GetRemainingSize(member));

    std::uint32_t disc = 0;
    ASSERT_TRUE(files.Open(disc, "disc.txt", "rb"));
    EXPECT_EQ(requests.asked, std::vector<int>{1});
    EXPECT_TRUE(record->IsEmpty());
    EXPECT_EQ(record->GetHandle(), -1);
    char buffer[8];
    EXPECT_EQ(files.Read(member, buffer, 8), 0);
    EXPECT_EQ(files.Read(disc, buffer, 8), 8);
    EXPECT_EQ(files.Write(disc, "x", 1), 0);
    files.Close(member);
    files.Close(disc);
}

TEST_F(ArchiveLookup, RefusedNamesNeverReachTheArchives)
{
    // Each name ends in both.txt, which does exist in an archive, so an empty result shows that
    // the path was refused rather than cut down to its last part.
    for (const char* name : {"..\\both.txt", "cd1\\..\\..\\both.txt", "C:both.txt"}) {
        EXPECT_EQ(Content(name), "") << name;
        EXPECT_EQ(StreamContent(name), "") << name;
    }
}

// A stream has no record of its own in the table, so here both open records are emptied, while the
// stream that caused the request still reads its member in full.
TEST_F(ArchiveLookup, AVolumeRequestFromAStreamEmptiesEveryRecord)
{
    std::uint32_t member = 0;
    std::uint32_t other = 0;
    ASSERT_TRUE(files.Open(member, "both.txt", "rb"));
    ASSERT_TRUE(files.Open(other, "common.txt", "rb"));
    EXPECT_EQ(StreamContent("disc.txt"), "cmn_cmn.bf:disc.txt");
    EXPECT_EQ(requests.asked, std::vector<int>{1});
    for (std::uint32_t id : {member, other}) {
        EXPECT_TRUE(files.GetOpenFile(id)->IsEmpty()) << id;
        EXPECT_EQ(files.GetOpenFile(id)->GetHandle(), -1) << id;
        EXPECT_EQ(ReadAll(files, id), "") << id;
    }
    files.Close(member);
    files.Close(other);
}

// A failed open still gives out an id with an empty record behind it, so the caller has to close
// it all the same.
TEST_F(ArchiveLookup, AFailedMemberOpenLeavesTheRecordEmpty)
{
    std::uint32_t id = 0;
    EXPECT_FALSE(files.Open(id, "absent.txt", "rb"));
    ASSERT_NE(files.GetOpenFile(id), nullptr);
    EXPECT_TRUE(files.GetOpenFile(id)->IsEmpty());
    EXPECT_EQ(files.GetOpenFile(id)->GetHandle(), -1);
    files.Close(id);
}

TEST_F(ArchiveLookup, AMemberIsEmptiedOnlyBetweenReadsOfAnotherThread)
{
    std::uint32_t sound = 0;
    std::uint32_t kept = 0;
    ASSERT_TRUE(files.Open(sound, "common.txt", "rb"));
    ASSERT_TRUE(files.Open(kept, "both.txt", "rb"));
    // Once the helper is done, the record of sound has been emptied, while kept still yields its
    // full text.
    ReadWhileOthersClose(files, sound, kept);
    EXPECT_TRUE(files.GetOpenFile(sound)->IsEmpty());
    EXPECT_EQ(ReadAll(files, kept), "loc_FR_med.bf:both.txt");
    files.Close(sound);
    files.Close(kept);
}

// Streams are not in the open-file table: they keep their archive, whatever the file
// manager does with it, until they are closed.
TEST_F(ArchiveLookup, StreamsKeepTheirArchiveWhenTheFileManagerDropsIt)
{
    struct Case {
        const char* name;
        std::function<void(CFileManager&)> drop;
    };
    const Case cases[] = {
        {"archive named again", [](CFileManager& f) { EXPECT_TRUE(f.AddBigFile("cmn_cmn.bf", 0, 1)); }},
        // Last: a reset also drops the catalogue.
        {"reset", [](CFileManager& f) { f.Reset(); }},
    };
    for (const Case& c : cases) {
        std::istream* stream = files.OpenStream("common.txt", std::ios::in | std::ios::binary);
        ASSERT_NE(stream, nullptr) << c.name;
        char first[4] = {};
        // Three characters are taken before the drop, so the stream is in the middle of a
        // compressed member when its archive goes. "cmn" plus the rest must still give the full
        // text. The fourth, zeroed element of first ends the string.
        stream->read(first, 3);
        c.drop(files);
        std::string rest(std::istreambuf_iterator<char>(*stream), {});
        EXPECT_EQ(first + rest, "cmn_cmn.bf:common.txt") << c.name;
        EXPECT_TRUE(files.CloseStream(stream)) << c.name;
    }
}

// The record opened before the archive is named again reads to its end, and a fresh open finds the
// member through the new entry.
TEST_F(ArchiveLookup, RecordsKeepTheirArchiveWhenItIsNamedAgain)
{
    std::uint32_t id = 0;
    ASSERT_TRUE(files.Open(id, "common.txt", "rb"));
    EXPECT_TRUE(files.AddBigFile("cmn_cmn.bf", 0, 1));
    EXPECT_EQ(ReadAll(files, id), "cmn_cmn.bf:common.txt");
    EXPECT_EQ(Content("common.txt"), "cmn_cmn.bf:common.txt");
    files.Close(id);
}

} // namespace
