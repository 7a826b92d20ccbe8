/*
 * Checks the ADPCM codec by encoding PCM, decoding it again and comparing sizes, header fields,
 * samples and answer codes. An encoded file is a 32-byte header followed by 4-bit codes, two to a
 * byte, with the first sample of each channel kept in the header as the starting prediction. The
 * same work can be done in one call or through a state that begin fills and continue advances, and
 * both ways must agree. Adpcm_Init has to run first and its flag is shared by the process, so the
 * fixture sets it for each test while the last test needs a process of its own.
 */
#include "sound/Adpcm.h"

#include "apcenc/ApcEncoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

class AdpcmTest : public ::testing::Test {
protected:
    // Repeated calls in one process must go on answering AdpcmOk, since this runs before each test
    // of the fixture.
    void SetUp() override { ASSERT_EQ(Adpcm_Init(AdpcmLibraryVersion), AdpcmOk); }

    // The header is read first because it gives the size of the decoded PCM in bytes, from which
    // the buffer is made. The checks are EXPECT ones because gtest's ASSERT macros cannot be used
    // in a function that returns a value.
    static std::vector<std::int16_t> Decode(const std::vector<std::uint8_t>& apc)
    {
        std::uint32_t bytes = 0, rate = 0;
        bool stereo = false;
        EXPECT_EQ(Adpcm_ReadHeader(apc.data(), &bytes, &rate, &stereo), AdpcmOk);
        // Samples are 16 bits wide, so the byte count from the header is halved.
        std::vector<std::int16_t> pcm(bytes / 2);
        EXPECT_EQ(Adpcm_Decode(apc.data(), apc.size(), pcm.data(), bytes), AdpcmOk);
        return pcm;
    }
};

// Reads a little-endian number whatever the host's byte order, starting from the highest byte. For
// the bytes 22 56 00 00 in hex the value goes 0, 0, 0x56, 0x5622, which is 22050.
std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | bytes[offset + static_cast<std::size_t>(i)];
    return value;
}

// Gives frames * channels samples, interleaved. The second channel runs one radian ahead, so
// swapped or merged channels would show. A period is about 126 frames. The amplitude must stay
// within 16 bits for the cast to hold.
std::vector<std::int16_t> Sine(std::size_t frames, int channels, double amplitude)
{
    std::vector<std::int16_t> samples;
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples.push_back(static_cast<std::int16_t>(amplitude * std::sin(0.05 * double(i) + c)));
    return samples;
}

TEST_F(AdpcmTest, EncodesAndDecodesBackCloseToTheInput)
{
    // The field fileBytes is the 32-byte header plus half a byte per sample, rounded up: 3 samples
    // need 2 bytes, 4000 interleaved ones 2000, and 5001 need 2501. A tolerance of 0 asks for
    // silence to come back exactly.
    struct Case {
        const char* name;
        std::vector<std::int16_t> samples;
        bool stereo;
        std::size_t fileBytes;
        int tolerance;
    };
    std::vector<std::int16_t> square;
    for (int i = 0; i < 4000; ++i)
        square.push_back(i / 50 % 2 ? 32767 : -32768);
    const std::vector<Case> cases = {
        {"mono of 3 samples", {100, 200, 300}, false, 32 + 2, 300},
        {"stereo sine", Sine(2000, 2, 12000), true, 32 + 2000, 1500},
        {"silence", std::vector<std::int16_t>(1000, 0), false, 32 + 500, 0},
        {"mono sine", Sine(5001, 1, 20000), false, 32 + 2501, 2500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> apc = EncodeApc(c.samples, 22050, c.stereo);
        // Fatal, because the header checks below read up to offset 31.
        ASSERT_EQ(apc.size(), c.fileBytes);
        EXPECT_EQ(std::string(apc.begin(), apc.begin() + 12), "VASK_APC1.20");
        // The header counts frames, not samples: the 4000 samples of the stereo sine are 2000
        // frames.
        EXPECT_EQ(U32At(apc, 12), c.samples.size() / (c.stereo ? 2 : 1));
        EXPECT_EQ(U32At(apc, 16), 22050u);
        // The first sample of each channel is stored widened to 32 bits. Mono leaves the second
        // field at 0.
        EXPECT_EQ(U32At(apc, 20), static_cast<std::uint32_t>(c.samples[0]));
        EXPECT_EQ(U32At(apc, 24), c.stereo ? static_cast<std::uint32_t>(c.samples[1]) : 0u);
        EXPECT_EQ(U32At(apc, 28), c.stereo ? 1u : 0u);
        std::vector<std::int16_t> decoded = Decode(apc);
        ASSERT_EQ(decoded.size(), c.samples.size());
        // After the first steps the prediction has caught up with the signal.
        for (std::size_t i = 40; i < decoded.size(); ++i)
            ASSERT_LE(std::abs(decoded[i] - c.samples[i]), c.tolerance) << i;
    }
}

TEST_F(AdpcmTest, AnOddMonoCountLeavesTheLastLowNibbleZero)
{
    // Three samples are 6 bytes and three codes. They fill one byte and the high half of the next,
    // so the file takes 32 + 2 = 34 bytes.
    const std::int16_t pcm[3] = {0, 5000, -5000};
    std::uint32_t size = 0;
    ASSERT_EQ(Adpcm_GetEncodedSize(6, &size, false), AdpcmOk);
    ASSERT_EQ(size, 34u);
    // The filler serves twice: the spare byte betrays a write past the end, and a low nibble left
    // untouched in byte 33 would read E instead of 0.
    std::vector<std::uint8_t> out(size + 1, 0xEE);
    ASSERT_EQ(Adpcm_Encode(pcm, 6, out.data(), size, 8000, false), AdpcmOk);
    EXPECT_EQ(out[33] & 0x0F, 0);
    EXPECT_EQ(out[34], 0xEE) << "the spare byte is not written";
}

TEST_F(AdpcmTest, AFullScaleSquareWaveNeverWraps)
{
    // A reconstruction outside 16 bits would wrap in the decoder's low 16 bits of output.
    for (int halfPeriod : {1, 7, 50}) {
        for (bool stereo : {false, true}) {
            std::vector<std::int16_t> square;
            for (int i = 0; i < 6000; ++i)
                square.push_back(i / halfPeriod % 2 ? 32767 : -32768);
            std::vector<std::uint8_t> apc = EncodeApc(square, 44100, stereo);
            AdpcmDecodeState state;
            // Decoding through a state, one frame at a time, lets the test look at the predictors
            // after each step. The finished PCM could not show a value outside 16 bits.
            ASSERT_EQ(Adpcm_DecodeBegin(apc.data(), &state), AdpcmOk);
            std::int16_t frame[2];
            for (std::uint32_t i = 0; i < state.totalFrames; ++i) {
                // The decoder moves the cursor forward, so it is set back for each frame. Two
                // samples are then enough room for mono and stereo.
                std::int16_t* cursor = frame;
                std::uint32_t shortfall = 0;
                ASSERT_EQ(Adpcm_DecodeContinue(&cursor, &state, 1, &shortfall), AdpcmOk);
                // The right channel's predictor must be in range in mono as well, where no codes
                // belong to it.
                for (const AdpcmChannel* channel : {&state.left, &state.right})
                    ASSERT_TRUE(channel->predictor >= -32768 && channel->predictor <= 32767)
                        << "frame " << i << " half period " << halfPeriod << " stereo " << stereo;
            }
        }
    }
}

TEST_F(AdpcmTest, EncodeBeginAndContinueMatchTheWholeEncoder)
{
    std::vector<std::int16_t> pcm = Sine(301, 1, 9000);
    std::vector<std::uint8_t> whole = EncodeApc(pcm, 11025, false);
    // For 602 bytes this is 602 / 4 + 33 = 150 + 33 = 183, the header plus the 151 bytes that 301
    // codes need.
    std::vector<std::uint8_t> out(pcm.size() * 2 / 4 + 33, 0);
    AdpcmEncodeState state;
    // The size is in bytes, 301 samples of 2 bytes. Begin receives the PCM as well as continue.
    ASSERT_EQ(Adpcm_EncodeBegin(&state, pcm.data(), 602, out.data(), 11025, false), AdpcmOk);
    ASSERT_EQ(Adpcm_EncodeContinue(&state, pcm.data()), AdpcmOk);
    // This must not move the buffer, because state.out still points into it. Shrinking a vector or
    // keeping its size does not reallocate.
    out.resize(whole.size());
    EXPECT_EQ(out, whole);
    // All samples were used up by the first call. The second must still answer AdpcmOk and leave
    // the output pointer at the end of the file.
    EXPECT_EQ(Adpcm_EncodeContinue(&state, pcm.data()), AdpcmOk);
    EXPECT_EQ(state.out, out.data() + whole.size() + 0) << "an exhausted state encodes nothing";
}

TEST_F(AdpcmTest, ArgumentChecksGiveTheirCodes)
{
    std::int16_t pcm[4] = {};
    // This stays zero throughout, as each encoding call that is given it is a refused one. The row
    // "decode of zeros" relies on that.
    std::uint8_t out[64] = {};
    std::uint32_t size = 0, rate = 0;
    bool stereo = false;
    AdpcmEncodeState encode;
    AdpcmDecodeState decode;
    std::int16_t* cursor = pcm;
    std::uint32_t shortfall = 0;
    char text[80];
    struct Case {
        const char* name;
        int result;
        int code;
    };
    // A valid small file, so that in the decoding rows the argument under test is the only thing
    // wrong.
    std::vector<std::uint8_t> apc = EncodeApc(std::vector<std::int16_t>{1, 2}, 8000, false);
    // The calls run in the order of the rows while the array is built, before any comparison. The
    // codes follow the library and not always the argument's name: a missing output of
    // Adpcm_Decode gives AdpcmNullAdpcm, a missing cursor AdpcmZeroPcmSize. A stereo size must be
    // a multiple of 4, so 1002 and 6 are refused there, though 1002 passes as mono.
    const Case cases[] = {
        {"encoded size of 1,000", Adpcm_GetEncodedSize(1000, &size, false), AdpcmOk},
        {"encoded size of 0", Adpcm_GetEncodedSize(0, &size, false), AdpcmZeroPcmSize},
        {"stereo encoded size of 1,002", Adpcm_GetEncodedSize(1002, &size, true), AdpcmOddPcmSize},
        {"mono encoded size of 1,002", Adpcm_GetEncodedSize(1002, &size, false), AdpcmOk},
        {"encoded size without out", Adpcm_GetEncodedSize(8, nullptr, false), AdpcmNullAdpcmSize},
        {"encode without PCM", Adpcm_Encode(nullptr, 8, out, 35, 1, false), AdpcmNullPcm},
        {"encode of 0 bytes", Adpcm_Encode(pcm, 0, out, 33, 1, false), AdpcmZeroPcmSize},
        {"encode without out", Adpcm_Encode(pcm, 8, nullptr, 35, 1, false), AdpcmNullAdpcm},
        {"encode with out size 0", Adpcm_Encode(pcm, 8, out, 0, 1, false), AdpcmBadAdpcmSize},
        {"encode with a wrong out size", Adpcm_Encode(pcm, 8, out, 36, 1, false), AdpcmBadAdpcmSize},
        {"encode of odd stereo", Adpcm_Encode(pcm, 6, out, 34, 1, true), AdpcmOddPcmSize},
        {"begin without state", Adpcm_EncodeBegin(nullptr, pcm, 8, out, 1, false), AdpcmNullState},
        {"begin without PCM", Adpcm_EncodeBegin(&encode, nullptr, 8, out, 1, false), AdpcmNullPcm},
        {"begin of 0 bytes", Adpcm_EncodeBegin(&encode, pcm, 0, out, 1, false), AdpcmZeroPcmSize},
        {"begin without out", Adpcm_EncodeBegin(&encode, pcm, 8, nullptr, 1, false), AdpcmNullAdpcm},
        {"begin of odd stereo", Adpcm_EncodeBegin(&encode, pcm, 6, out, 1, true), AdpcmOddPcmSize},
        {"continue without state", Adpcm_EncodeContinue(nullptr, pcm), AdpcmNullState},
        {"continue without PCM", Adpcm_EncodeContinue(&encode, nullptr), AdpcmNullPcm},
        {"header without data", Adpcm_ReadHeader(nullptr, &size, &rate, &stereo), AdpcmNullAdpcm},
        {"header without size", Adpcm_ReadHeader(apc.data(), nullptr, &rate, &stereo), AdpcmNullPcmSize},
        {"header without rate", Adpcm_ReadHeader(apc.data(), &size, nullptr, &stereo), AdpcmNullFrequency},
        {"header without stereo", Adpcm_ReadHeader(apc.data(), &size, &rate, nullptr), AdpcmNullStereo},
        {"decode of zeros", Adpcm_Decode(out, sizeof out, pcm, sizeof pcm), AdpcmZeroPcmSize},
        {"decode without out", Adpcm_Decode(apc.data(), apc.size(), nullptr, 8), AdpcmNullAdpcm},
        {"decode shorter than a header", Adpcm_Decode(apc.data(), 31, pcm, 8), AdpcmBadMagic},
        {"decode begin without data", Adpcm_DecodeBegin(nullptr, &decode), AdpcmNullAdpcm},
        {"decode begin without state", Adpcm_DecodeBegin(apc.data(), nullptr), AdpcmNullState},
        {"continue without PCM pointer", Adpcm_DecodeContinue(nullptr, &decode, 1, &shortfall), AdpcmZeroPcmSize},
        {"continue without decode state", Adpcm_DecodeContinue(&cursor, nullptr, 1, &shortfall), AdpcmNullAdpcm},
        {"text of -1", Adpcm_GetErrorText(-1, text, sizeof text), AdpcmUnknownCode},
        {"text of 17", Adpcm_GetErrorText(17, text, sizeof text), AdpcmUnknownCode},
        {"text without out", Adpcm_GetErrorText(3, nullptr, 80), AdpcmNullText},
        {"library version 181", Adpcm_Init(181), AdpcmWrongVersion},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.code) << c.name;
    // Asked afresh, because later rows of the table also pass size to the library.
    ASSERT_EQ(Adpcm_GetEncodedSize(1000, &size, false), AdpcmOk);
    // 1000 / 4 + 33 = 283. The 500 codes fill 250 bytes, so this is one byte more than header and
    // codes take, whereas an odd sample count needs that byte.
    EXPECT_EQ(size, 283u);
}

TEST_F(AdpcmTest, HeaderChecksRefuseAForeignMagicAndVersion)
{
    // Ten interleaved samples make five stereo frames. The header must report them as 20 bytes of
    // PCM.
    std::vector<std::uint8_t> apc = EncodeApc(std::vector<std::int16_t>(10, 7), 16000, true);
    std::uint32_t bytes = 0, rate = 0;
    bool stereo = false;
    ASSERT_EQ(Adpcm_ReadHeader(apc.data(), &bytes, &rate, &stereo), AdpcmOk);
    EXPECT_EQ(bytes, 20u);
    EXPECT_EQ(rate, 16000u);
    EXPECT_TRUE(stereo);

    std::vector<std::uint8_t> version = apc;
    // The version is the four characters at offset 8, right after the eight of the magic. Each
    // copy spoils just one of the two, so each refusal has a single cause.
    std::memcpy(version.data() + 8, "1.50", 4);
    std::vector<std::uint8_t> magic = apc;
    magic[3] = 'X';
    AdpcmDecodeState state;
    EXPECT_EQ(Adpcm_ReadHeader(version.data(), &bytes, &rate, &stereo), AdpcmBadFileVersion);
    EXPECT_EQ(Adpcm_DecodeBegin(version.data(), &state), AdpcmBadFileVersion);
    EXPECT_EQ(Adpcm_ReadHeader(magic.data(), &bytes, &rate, &stereo), AdpcmBadMagic);
    // Adpcm_ReadHeader and Adpcm_DecodeBegin have to agree on each refusal.
    EXPECT_EQ(Adpcm_DecodeBegin(magic.data(), &state), AdpcmBadMagic);
}

TEST_F(AdpcmTest, DecodeTakesStereoFromBitZeroAndStopsAtEitherEnd)
{
    // 100 stereo frames are 400 bytes of PCM and 100 bytes of codes, one byte holding the left and
    // right codes of a frame.
    std::vector<std::int16_t> pcm = Sine(100, 2, 8000);
    std::vector<std::uint8_t> apc = EncodeApc(pcm, 8000, true);
    std::vector<std::int16_t> reference = Decode(apc);
    // Bits above bit 0 say nothing about the channels.
    std::vector<std::uint8_t> mono = apc;
    // The channel field is at offset 28. The value 2 has bit 0 clear, so the stereo codes are read
    // as mono.
    mono[28] = 2;
    std::vector<std::int16_t> out(400, 0x5555);
    std::uint32_t frames = 0;
    ASSERT_EQ(Adpcm_Decode(mono.data(), mono.size(), out.data(), 200, &frames), AdpcmOk);
    EXPECT_EQ(frames, 100u) << "mono: the 200 bytes of output hold 100 frames";

    // The frame count is the smallest of what the header, the input and the output allow. In
    // stereo a code byte gives one frame and a frame takes 4 bytes of output: 60 bytes give 60
    // frames, 160 bytes hold 40, and 162 still hold 40 because half a frame is not written.
    struct Case {
        const char* name;
        std::size_t dataBytes;
        std::size_t outBytes;
        std::uint32_t frames;
    };
    const Case cases[] = {
        {"whole", apc.size(), 400, 100},
        {"input cut at 60 codes", 32 + 60, 400, 60},
        {"output of 40 frames", apc.size(), 160, 40},
        {"output of 40 frames and two bytes", apc.size(), 162, 40},
        {"header only", 32, 400, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two samples more than the 200 of the full file, so the check behind the last frame stays
        // inside the vector even in the "whole" case.
        std::vector<std::int16_t> decoded(202, 0x5555);
        ASSERT_EQ(Adpcm_Decode(apc.data(), c.dataBytes, decoded.data(), c.outBytes, &frames), AdpcmOk);
        EXPECT_EQ(frames, c.frames);
        // Cutting the input or the output must not alter the frames before the cut.
        EXPECT_TRUE(std::equal(decoded.begin(), decoded.begin() + 2 * c.frames, reference.begin()));
        EXPECT_EQ(decoded[2 * c.frames], 0x5555) << "nothing written past the frames";
    }
}

TEST_F(AdpcmTest, DecodeContinueReportsTheShortfall)
{
    std::vector<std::int16_t> pcm = Sine(25, 1, 6000);
    std::vector<std::uint8_t> apc = EncodeApc(pcm, 8000, false);
    std::vector<std::int16_t> reference = Decode(apc);
    AdpcmDecodeState state;
    ASSERT_EQ(Adpcm_DecodeBegin(apc.data(), &state), AdpcmOk);
    EXPECT_EQ(state.totalFrames, 25u);
    std::vector<std::int16_t> out(40, 0x5555);
    std::int16_t* cursor = out.data();
    // The state carries over from step to step: 25 frames less 7 leave 18, less 10 leave 8. Asking
    // for 12 then gives 8 and a shortfall of 4, and asking for 5 at the end gives none and a
    // shortfall of 5. Running short still answers AdpcmOk.
    struct Step {
        std::uint32_t asked;
        std::uint32_t shortfall;
        std::uint32_t left;
    };
    // An odd request leaves the next code in the low nibble of the byte already read.
    const Step steps[] = {{7, 0, 18}, {10, 0, 8}, {12, 4, 0}, {5, 5, 0}};
    for (const Step& step : steps) {
        // Starts at a value no step expects, so a call that fails to write the shortfall is
        // noticed even where 0 is right.
        std::uint32_t shortfall = 99;
        ASSERT_EQ(Adpcm_DecodeContinue(&cursor, &state, step.asked, &shortfall), AdpcmOk);
        EXPECT_EQ(shortfall, step.shortfall);
        EXPECT_EQ(state.framesLeft, step.left);
    }
    // The cursor moves by frames delivered, 7 + 10 + 8, and not by the 34 asked for.
    EXPECT_EQ(cursor, out.data() + 25);
    EXPECT_TRUE(std::equal(reference.begin(), reference.end(), out.begin()));
    EXPECT_EQ(out[25], 0x5555);
}

TEST_F(AdpcmTest, ErrorTextsFitTheBufferGiven)
{
    char text[80];
    ASSERT_EQ(Adpcm_GetErrorText(3, text, sizeof text), AdpcmOk);
    EXPECT_STREQ(text, "Adpcm Error : PcmSize parameter must be even (Pcm samples are 16 bits).");
    EXPECT_EQ(std::strlen(text), 71u);
    // A buffer of 16 takes 15 characters and the terminating zero. Cutting the text is not an
    // error.
    ASSERT_EQ(Adpcm_GetErrorText(13, text, 16), AdpcmOk);
    EXPECT_STREQ(text, "Adpcm Error : F");
    // A size of 0 leaves no room even for the terminator and is answered like a missing buffer.
    EXPECT_EQ(Adpcm_GetErrorText(0, text, 0), AdpcmNullText);
}

// Exits with 0 when every function but Adpcm_Init answered 2 and Adpcm_Init then succeeded.
[[noreturn]] void ExitWithUninitialisedAnswers()
{
    std::uint32_t size = 0;
    char text[80];
    // Most calls pass null pointers on purpose. The check for initialisation has to come before
    // the argument checks, or Adpcm_ReadHeader, for one, would answer AdpcmNullAdpcm.
    const int codes[] = {Adpcm_GetEncodedSize(8, &size, false),
                         Adpcm_GetErrorText(0, text, sizeof text),
                         Adpcm_ReadHeader(nullptr, nullptr, nullptr, nullptr),
                         Adpcm_Decode(nullptr, 0, nullptr, 0),
                         Adpcm_DecodeBegin(nullptr, nullptr),
                         Adpcm_EncodeContinue(nullptr, nullptr)};
    for (int code : codes)
        if (code != AdpcmNotInitialised)
            std::_Exit(1);
    // Initialisation comes last because it would change the answers gathered above. std::_Exit
    // ends the child at once, without static destructors or exit handlers.
    std::_Exit(Adpcm_Init(AdpcmLibraryVersion) == AdpcmOk ? 0 : 1);
}

// A plain TEST, since the fixture's SetUp would initialise the library.
TEST(AdpcmUninitialisedTest, EveryFunctionButInitAnswersTwo)
{
    // A fresh process: the flag is process-wide and the other tests set it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In the threadsafe style the child starts the test program anew, whereas a plain fork would
    // inherit a flag already set in the parent.
    EXPECT_EXIT(ExitWithUninitialisedAnswers(), ::testing::ExitedWithCode(0), "");
}

} // namespace
