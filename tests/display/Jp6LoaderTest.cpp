/*
 * Checks that CJP6Loader reads pictures of six faces in three file layouts, hands the faces out in
 * a fixed reading order and refuses damaged files. ChunkFile() builds its picture through
 * CJp6Writer, while VersionOneFile() and BareFile() lay out the bytes by hand. The loader tests
 * store the bytes with Put() or pass them as a span, then call CheckVersion(), Open(), ReadFace()
 * and, for alpha or depth, ReadExtra(), in that order. Each face has its own red, so one byte of a
 * decoded picture tells which face came out.
 */
#include "display/image/Jp6Loader.h"

#include "PictureFiles.h"
#include "base/ByteReader.h"
#include "base/ByteWriter.h"
#include "display/image/ImageBuffer.h"
#include "pictures/Jp6Writer.h"
#include "support/JpegFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// Stored order of the faces and the red of each face's picture.
const char* const StoredNames[6] = {"bk", "dn", "ft", "lf", "rt", "up"};
constexpr std::uint8_t StoredRed[6] = {20, 60, 100, 140, 180, 220};
// Reading order "ft", "bk", "up", "dn", "lf", "rt" as reds.
constexpr std::uint8_t ReadRed[6] = {100, 20, 220, 60, 140, 180};

void Put32(std::vector<std::uint8_t>& file, std::size_t at, std::uint32_t value)
{
    ByteWriter(file).PatchU32(at, value);
}

std::uint32_t Get32(const std::vector<std::uint8_t>& file, std::size_t at)
{
    ByteReader in(file.data(), file.size());
    in.Seek(at);
    return in.U32();
}

std::vector<std::uint8_t> FaceJpeg(int k, int side = 8) { return FlatJpeg(side, side, StoredRed[k], 0, 0); }

// Six faces, the first stored one ("bk") with an alpha chunk, "ft" with a "ZBF" chunk.
std::vector<std::uint8_t> ChunkFile(const std::vector<std::uint8_t>& alpha = {0x3F, 0x80, 0x00, 0x10})
{
    // An alpha or depth chunk joins the face written last, so the order of the calls decides the
    // owner: the alpha goes to stored face 0 and the depth to stored face 2.
    CJp6Writer writer(8, 8);
    for (int k = 0; k < 6; ++k) {
        EXPECT_TRUE(writer.WriteChunk(Jp6FlagJpeg, FaceJpeg(k)));
        if (k == 0) {
            // The default payload is a run of 0x3F + 1 = 64 pixels of 0x80, the whole 8 by 8 face,
            // and a second pair. That pair matters although its value is never used:
            // DecodeJp6Alpha() stops at a row end once the payload is used up, so the first pair
            // alone would fill just one row.
            EXPECT_TRUE(writer.WriteChunk(Jp6FlagAlpha, alpha));
        }
        if (k == 2) {
            EXPECT_TRUE(writer.WriteChunk(Jp6FlagDepth, std::vector<std::uint8_t>(10, 1)));
        }
    }
    return writer.Finish();
}

// Version 1: 40 bytes, then bare faces; offsets of "up", "dn", "lf", "rt", "ft", "bk".
std::vector<std::uint8_t> VersionOneFile()
{
    // The six offsets take bytes 16 to 39. Bytes 8 to 15 stay 0, so the side of 16 that the tests
    // expect can come only from the JPEG streams.
    std::vector<std::uint8_t> file(40, 0);
    std::memcpy(file.data(), "JP6", 4);
    Put32(file, 4, Jp6VersionOne);
    const int stored[6] = {5, 1, 3, 4, 2, 0}; // up, dn, lf, rt, ft, bk as indices of StoredNames
    for (int i = 0; i < 6; ++i) {
        // The current file size is the offset of the face about to be appended, so it has to be
        // stored before the insert. The first face starts at 40, right after the header.
        Put32(file, 16 + 4 * i, static_cast<std::uint32_t>(file.size()));
        auto face = FaceJpeg(stored[i], 16);
        file.insert(file.end(), face.begin(), face.end());
    }
    return file;
}

// Version 0x00020000: the chunk file's layout with bare streams.
std::vector<std::uint8_t> BareFile()
{
    std::vector<std::uint8_t> file(Jp6HeaderSize, 0);
    std::memcpy(file.data(), "JP6", 4);
    Put32(file, 4, Jp6VersionBare);
    file[8] = 8;
    file[10] = 8;
    file[12] = 24;
    file[13] = 6;
    for (int k = 0; k < 6; ++k) {
        auto face = FaceJpeg(k);
        // Entry k starts at 14 + 16k and holds its own size, the face's offset, the face's size
        // and the flags. Entry 5 runs from 94 to 109, the end of the 110-byte header.
        std::size_t at = 14 + 16 * std::size_t(k);
        Put32(file, at, 16);
        Put32(file, at + 4, static_cast<std::uint32_t>(file.size()));
        Put32(file, at + 8, static_cast<std::uint32_t>(face.size()));
        // 0x40 marks a JPEG and the low bits name the face: stored face 2 gets 0x40 | 0x04 = 0x44.
        Put32(file, at + 12, 0x40u | (1u << k));
        file.insert(file.end(), face.begin(), face.end());
    }
    return file;
}

class Jp6LoaderTest : public PictureFiles {
protected:
    // The reds of the faces read, 0 for a refused face.
    std::vector<int> ReadAll(CJP6Loader& loader)
    {
        std::vector<int> reds;
        CImageBuffer face(loader.GetWidth(), loader.GetHeight(), PF_R8G8B8, 0, 1);
        // Seven attempts for six faces: the last must be refused, or the list grows to seven and
        // SameReds() rejects it.
        for (int k = 0; k < 7; ++k) {
            // Clearing first keeps the previous face from passing for this one: a face reported as
            // read but not written gives red 0, which is not among the values of ReadRed.
            std::memset(face.bits, 0, std::size_t(face.width) * face.height * 3);
            face.flags |= Tarnwel::SurfaceLockWrite;
            face.VirtualLock(0);
            bool read = loader.ReadFace(&face);
            // The unlock comes before the break, so a refused face leaves no lock behind.
            face.flags &= Tarnwel::SurfaceUnlockMask;
            face.VirtualUnlock();
            if (!read)
                break;
            // Pixels are stored blue, green, red, so byte 2 of the first pixel is its red.
            int red = static_cast<const std::uint8_t*>(face.bits)[2];
            reds.push_back(Near(red, 0) ? 0 : red);
        }
        return reds;
    }

    static bool SameReds(const std::vector<int>& reds)
    {
        // The size check also guards the loop, which would index past the end of a shorter list.
        if (reds.size() != 6)
            return false;
        for (int k = 0; k < 6; ++k)
            if (!Near(reds[k], ReadRed[k]))
                return false;
        return true;
    }
};

} // namespace

TEST_F(Jp6LoaderTest, EveryVersionYieldsTheFacesInReadingOrder)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        std::uint16_t side;
    };
    const Case cases[] = {{"chunks", ChunkFile(), 8}, {"bare", BareFile(), 8}, {"version 1", VersionOneFile(), 16}};
    for (const Case& c : cases) {
        Put("pano.jp6", c.file);
        // The same file through the file manager and from memory.
        for (bool inMemory : {false, true}) {
            SCOPED_TRACE(inMemory ? "in memory" : "through the file manager");
            CJP6Loader loader;
            ASSERT_TRUE(loader.CheckVersion("v2.00.00"));
            ASSERT_TRUE(inMemory ? loader.Open(std::span(c.file)) : loader.Open("pano.jp6")) << c.name;
            EXPECT_EQ(loader.GetWidth(), c.side) << c.name;
            EXPECT_EQ(loader.GetHeight(), c.side) << c.name;
            EXPECT_TRUE(SameReds(ReadAll(loader))) << c.name; // and a seventh face is refused
            loader.Close();
        }
    }
    EXPECT_EQ(Logged(), "");
}

TEST_F(Jp6LoaderTest, WriterLayout)
{
    CJp6Writer writer(512, 512);
    EXPECT_FALSE(writer.WriteChunk(Jp6FlagAlpha, std::vector<std::uint8_t>{1, 2})); // no face yet
    // A chunk is a four-byte tag, a four-byte length and the payload. The length counts its own
    // four bytes, so 1000 bytes of payload store 1004 = 0x3EC and the whole chunk takes 1008.
    EXPECT_TRUE(writer.WriteChunk(Jp6FlagJpeg, std::vector<std::uint8_t>(1000, 7)));
    EXPECT_TRUE(writer.WriteChunk(Jp6FlagAlpha, std::vector<std::uint8_t>{1, 2}));
    EXPECT_FALSE(writer.WriteChunk(Jp6FlagAlpha, std::vector<std::uint8_t>{}));
    EXPECT_FALSE(writer.BeginChunk("ABCD"));
    auto file = writer.Finish();
    // "JP6" with a zero byte, version 0x00020001, width and height 0x0200 = 512, then 24 and 6,
    // with the lowest byte first. The 6 is there although the test writes a single face.
    const std::uint8_t head[14] = {0x4A, 0x50, 0x36, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x02, 0x00, 0x02, 0x18, 0x06};
    EXPECT_EQ(std::memcmp(file.data(), head, 14), 0);
    ASSERT_EQ(file.size(), Jp6HeaderSize + 1008 + 10);
    EXPECT_EQ(std::memcmp(&file[110], "JPG\0\xEC\x03\0\0", 8), 0); // length 1,004
    EXPECT_EQ(std::memcmp(&file[1118], "AL\0\0\x06\0\0\0", 8), 0);
    // Entry 0: size 16, offset 110, size to the end, flags face bit | JPG | AL.
    EXPECT_EQ(file[14], 16);
    EXPECT_EQ(file[18], 110);
    EXPECT_EQ(Get32(file, 22), 1018u);
    EXPECT_EQ(Get32(file, 26), 0x141u);
}

TEST_F(Jp6LoaderTest, VersionMustBeAccepted)
{
    Put("pano.jp6", ChunkFile());
    CJP6Loader loader;
    EXPECT_FALSE(loader.CheckVersion("v2.00.01"));
    EXPECT_FALSE(loader.Open("pano.jp6"));
    EXPECT_TRUE(loader.CheckVersion("v2.00.00"));
    EXPECT_TRUE(loader.Open("pano.jp6"));
}

TEST_F(Jp6LoaderTest, AlphaChunks)
{
    // Pairs (count, value): "bk" gets 64 pixels of 0x80 (the second pair is never reached);
    // the other faces have none.
    Put("pano.jp6", ChunkFile());
    CJP6Loader loader;
    loader.CheckVersion("v2.00.00");
    ASSERT_TRUE(loader.Open("pano.jp6"));
    CImageBuffer alpha(8, 8, PF_A8R8G8B8, 0, 1);
    // Extras are looked up in the face read last, so before the first ReadFace() there is nothing
    // to search.
    EXPECT_FALSE(loader.ReadExtra(&alpha, Jp6FlagAlpha)); // no face read yet
    CImageBuffer face(8, 8, PF_R8G8B8, 0, 1);
    face.flags |= Tarnwel::SurfaceLockWrite;
    ASSERT_TRUE(loader.ReadFace(&face)); // "ft": no alpha
    EXPECT_FALSE(loader.ReadExtra(&alpha, Jp6FlagAlpha));
    // The refusal still changes the surface: without an alpha chunk it becomes opaque, down to
    // pixel 63, the last one.
    EXPECT_EQ(static_cast<const std::uint8_t*>(alpha.bits)[63 * 4 + 3], 0xFF);
    EXPECT_FALSE(loader.ReadExtra(&alpha, Jp6FlagJpeg));
    // The depth chunk belongs to "ft" as well, so the refused lookups before it have not moved the
    // loader to another face.
    EXPECT_TRUE(loader.ReadExtra(&alpha, Jp6FlagDepth)); // its "ZBF" chunk is found
    ASSERT_TRUE(loader.ReadFace(&face));                 // "bk"
    EXPECT_TRUE(loader.ReadExtra(&alpha, Jp6FlagAlpha));
    EXPECT_EQ(static_cast<const std::uint8_t*>(alpha.bits)[3], 0x80);
    EXPECT_EQ(static_cast<const std::uint8_t*>(alpha.bits)[63 * 4 + 3], 0x80);
}

TEST_F(Jp6LoaderTest, AFaceWithoutAlphaMakesEveryPixelOpaqueAndKeepsItsColourAndPadding)
{
    struct Case {
        const char* name;
        DWORD width;
        DWORD height;
        LONG pitch;
    };
    const Case cases[] = {
        {"rows of whole groups of four", 8, 3, 0},
        {"a row end inside a group", 7, 3, 0},
        {"padded rows", 5, 4, 9},
        {"rows upwards", 6, 2, -6},
        {"one pixel", 1, 1, 0},
    };
    Put("pano.jp6", ChunkFile());
    for (const Case& c : cases) {
        CJP6Loader loader;
        loader.CheckVersion("v2.00.00");
        ASSERT_TRUE(loader.Open("pano.jp6"));
        CImageBuffer face(8, 8, PF_R8G8B8, 0, 1);
        face.flags |= Tarnwel::SurfaceLockWrite;
        ASSERT_TRUE(loader.ReadFace(&face)); // "ft": no alpha
        CImageBuffer alpha(c.width, c.height, PF_A8R8G8B8, c.pitch, 1);
        ASSERT_NE(alpha.bits, nullptr) << c.name;
        // The pitch counts pixels and is read back from the buffer, since some cases pass 0. It is
        // negative when rows run upwards, hence the absolute value for the length of a row.
        const DWORD rowPixels = static_cast<DWORD>(std::labs(alpha.pitch));
        auto* bits = static_cast<std::uint8_t*>(alpha.bits);
        // Row 0 starts at bits in either direction; with a pitch of -6, row 1 starts 24 bytes
        // before it.
        const auto row = [&](DWORD y) { return bits + std::ptrdiff_t(y) * alpha.pitch * 4; };
        for (DWORD y = 0; y < c.height; ++y)
            std::memset(row(y), 0x11, rowPixels * 4);
        EXPECT_FALSE(loader.ReadExtra(&alpha, Jp6FlagAlpha)) << c.name;
        for (DWORD y = 0; y < c.height; ++y)
            for (DWORD x = 0; x < rowPixels; ++x)
                for (DWORD byte = 0; byte < 4; ++byte) {
                    // Byte 3 of the pixels inside the width is all that may change. With width 5
                    // and pitch 9, bytes 3, 7, 11, 15 and 19 of a 36-byte row become 0xFF.
                    const std::uint8_t expected = x < c.width && byte == 3 ? 0xFF : 0x11;
                    ASSERT_EQ(row(y)[x * 4 + byte], expected) << c.name << " at " << x << "," << y;
                }
        loader.Close();
    }
}

TEST(Jp6Alpha, RunsAcrossRowsStopAtThePayloadAndTheSurface)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> payload;
        DWORD height;
        std::vector<std::uint8_t> expected; // alpha of each pixel, 4 a row
    };
    const std::uint8_t u = 0x11; // untouched
    // A pair holds a count less one and a value. In the example 0x05, 0x80 sets six pixels,
    // running on into row 1; 0x02, 0xFF asks for three but sets two, because the payload is used
    // up when row 1 ends. By the same rule a run of 256 stops after one row if no pair follows it.
    // A lone last byte sets nothing.
    const Case cases[] = {
        {"example", {0x05, 0x80, 0x02, 0xFF}, 3, {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0xFF, 0xFF, u, u, u, u}},
        {"run past the surface", {0xFF, 0x40, 0x00, 0x10}, 2, std::vector<std::uint8_t>(8, 0x40)},
        {"payload used up at a row end", {0xFF, 0x40}, 2, {0x40, 0x40, 0x40, 0x40, u, u, u, u}},
        {"odd last byte", {0x01, 0x20, 0x07}, 1, {0x20, 0x20, u, u}},
    };
    for (const Case& c : cases) {
        CImageBuffer surface(4, c.height, PF_A8R8G8B8, 0, 1);
        std::memset(surface.bits, 0x11, std::size_t(4) * c.height * 4);
        DecodeJp6Alpha(c.payload.data(), c.payload.size(), &surface);
        std::vector<std::uint8_t> alpha;
        for (DWORD i = 0; i < 4 * c.height; ++i)
            alpha.push_back(static_cast<const std::uint8_t*>(surface.bits)[i * 4 + 3]);
        EXPECT_EQ(alpha, c.expected) << c.name;
    }
}

TEST_F(Jp6LoaderTest, DamagedFilesAreRefused)
{
    const auto good = ChunkFile();
    // The reading order's first face is stored entry 2, whose chunk head starts at its offset.
    const std::size_t ftEntry = 14 + 16 * 2;
    const std::uint32_t ftOffset = Get32(good, ftEntry + 4);
    const std::size_t bkChunk = Jp6HeaderSize;
    // The three flags follow the order of the calls; once opens or firstFace is false, the ones
    // after it are not looked at.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        bool opens;
        bool firstFace;
        bool extraOfSecond;
    };
    auto edit = [&](auto change) {
        auto file = good;
        change(file);
        return file;
    };
    auto versionOne = VersionOneFile();
    // Open() refuses a damaged header and bad version 1 offsets. A bad chunk length, or a face
    // that ends past the file, still opens and is refused by ReadFace() or ReadExtra().
    const Case cases[] = {
        {"good", good, true, true, true},
        {"bad magic", edit([](auto& f) { f[0] = 'X'; }), false, false, false},
        {"unknown version", edit([](auto& f) { Put32(f, 4, 0x00030000); }), false, false, false},
        {"short header", std::vector<std::uint8_t>(good.begin(), good.begin() + 60), false, false, false},
        {"width 0", edit([](auto& f) { f[8] = f[9] = 0; }), false, false, false},
        {"oversized", edit([](auto& f) { f[8] = 0xFF, f[9] = 0xFF; }), false, false, false},
        {"JPG length below 4", edit([&](auto& f) { Put32(f, ftOffset + 4, 2); }), true, false, true},
        {"JPG past its face", edit([&](auto& f) { Put32(f, ftOffset + 4, 0x7FFFFFF0); }), true, false, true},
        {"face past the file", edit([&](auto& f) { Put32(f, ftEntry + 8, 0x10000000); }), true, false, true},
        {"alpha length 0", edit([&](auto& f) {
             // Steps over the JPEG chunk to the alpha chunk: 8 bytes of tag and length, then the
             // payload, which is the stored length less 4. A stored 1004 would give 110 + 8 + 1004
             // - 4 = 1118.
             std::size_t al = bkChunk + 8 + Get32(f, bkChunk + 4) - 4;
             Put32(f, al + 4, 0);
         }),
         true, true, false},
        {"version 1 out of order", edit([&](auto& f) {
             f = versionOne;
             Put32(f, 16, 0x30000);
         }),
         false, false, false},
        {"version 1 offset in the header", edit([&](auto& f) {
             f = versionOne;
             Put32(f, 16, 8);
         }),
         false, false, false},
    };
    for (const Case& c : cases) {
        Put("pano.jp6", c.file);
        for (bool inMemory : {false, true}) {
            SCOPED_TRACE(inMemory ? "in memory" : "through the file manager");
            CJP6Loader loader;
            loader.CheckVersion("v2.00.00");
            ASSERT_EQ(inMemory ? loader.Open(std::span(c.file)) : loader.Open("pano.jp6"), c.opens) << c.name;
            if (!c.opens)
                continue;
            CImageBuffer face(8, 8, PF_R8G8B8, 0, 1);
            face.flags |= Tarnwel::SurfaceLockWrite;
            EXPECT_EQ(loader.ReadFace(&face), c.firstFace) << c.name;
            if (!c.firstFace)
                continue;
            CImageBuffer alpha(8, 8, PF_A8R8G8B8, 0, 1);
            ASSERT_TRUE(loader.ReadFace(&face)) << c.name;
            EXPECT_EQ(loader.ReadExtra(&alpha, Jp6FlagAlpha), c.extraOfSecond) << c.name;
        }
    }
}

TEST_F(Jp6LoaderTest, NoFileIdOutlivesTheLoader)
{
    Put("pano.jp6", ChunkFile());
    Put("bad.jp6", {'J', 'P', '6', 0, 9, 9, 9, 9});
    {
        CJP6Loader loader;
        loader.CheckVersion("v2.00.00");
        ASSERT_TRUE(loader.Open("pano.jp6"));
        EXPECT_NE(files.GetOpenFile(1), nullptr);
    }
    // The loader went out of scope without Close(), so its destructor has to release the file.
    EXPECT_EQ(files.GetOpenFile(1), nullptr);
    CJP6Loader refused;
    refused.CheckVersion("v2.00.00");
    EXPECT_FALSE(refused.Open("bad.jp6"));
    // This loader is still alive, so the failed Open() itself must have closed the file.
    EXPECT_EQ(files.GetOpenFile(2), nullptr);
}

TEST(Jp6Loader, ErrorTextsInCodePage1252FitTheirBuffer)
{
    CJP6Loader loader;
    struct Case {
        int code;
        const char* text;
    };
    // Two literals are split after \xe9 because a hex escape takes in every hex digit that
    // follows, and the "c" or "e" of the next letters would be one. The longest text needs 46
    // bytes with its terminator.
    const Case cases[] = {
        {-8100, "Erreur inconu !"},
        {-8110, "Erreur d'\xe9"
                "criture !"},
        {-8106, "Erreur Source de donn\xe9 inconnu !"},
        {-8104, "Erreur decompression des donn\xe9"
                "es impossible !"}, // the longest: 45 bytes
        {7, "Erreur inconu !"},
    };
    for (const Case& c : cases) {
        // The caller's buffer is Jp6ErrorTextSize bytes; what lies past it stays as it was.
        char buffer[Jp6ErrorTextSize + 8];
        std::memset(buffer, 0x55, sizeof buffer);
        EXPECT_FALSE(loader.GetErrorText(c.code, buffer));
        EXPECT_STREQ(buffer, c.text);
        for (std::size_t i = Jp6ErrorTextSize; i < sizeof buffer; ++i)
            EXPECT_EQ(buffer[i], 0x55) << c.code << " " << i;
    }
}
