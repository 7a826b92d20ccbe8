/*
 * Lets a test drive DirectSound playback by hand. SetUp puts the output into stepped mode and
 * creates the DirectSound object, tests fill buffers through MakeBuffer or MakeBuffer16, and Step
 * then mixes a chosen number of frames, so cursors can be checked at exact positions. Output mode
 * and master gain belong to DSoundOutput and outlive a test, so TearDown sets them again. A
 * derived fixture that overrides SetUp calls this one first, and in TearDown it releases its own
 * buffers before calling this one.
 */
#pragma once

// A DirectSound object over the stepped output, and the small helpers the layer's tests share:
// buffers made from samples, and reading back mixed frames.

#include "platform/dsound/DirectSound.h"
#include "platform/dsound/SoundOutput.h"
#include "support/ComPtr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

class DirectSoundTestDevice : public ::testing::Test {
protected:
    // A buffer of this same rate moves one frame for each frame stepped, which keeps expected
    // cursor positions free of resampling arithmetic.
    static constexpr DWORD OutputRate = 22050;

    void SetUp() override
    {
        DSoundOutput::SetMode(DSoundOutput::Mode::Stepped, OutputRate);
        DSoundOutput::SetMasterGain(1.0f);
        ASSERT_EQ(DirectSoundCreate(nullptr, m_directSound.Out(), nullptr), DS_OK);
        ASSERT_EQ(m_directSound->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    }

    void TearDown() override
    {
        // Released while the stepped output is still in place; the mode changes only afterwards.
        m_directSound.Reset();
        DSoundOutput::SetMode(DSoundOutput::Mode::Device);
        DSoundOutput::SetMasterGain(1.0f);
    }

    static WAVEFORMATEX Format(WORD channels, DWORD rate, WORD bits = 16)
    {
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = channels;
        format.nSamplesPerSec = rate;
        format.wBitsPerSample = bits;
        // Bytes in one frame: 16-bit stereo gives 2 * 16 / 8 = 4, and at 22050 frames a second
        // 88200 bytes a second.
        format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
        format.nAvgBytesPerSec = rate * format.nBlockAlign;
        return format;
    }

    // A buffer holding bytes, with the volume, pan and frequency controls and the flags given.
    ComPtr<IDirectSoundBuffer> MakeBuffer(const std::vector<BYTE>& bytes, WAVEFORMATEX format, DWORD flags = 0)
    {
        DSBUFFERDESC desc{};
        desc.dwSize = DSBUFFERDESC_RecordSize;
        desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY | flags;
        desc.dwBufferBytes = static_cast<DWORD>(bytes.size());
        desc.lpwfxFormat = &format;
        ComPtr<IDirectSoundBuffer> buffer;
        // A fatal assertion cannot be used in a function that returns a value, so a failed
        // creation comes back as an empty pointer for the caller to test.
        EXPECT_EQ(m_directSound->CreateSoundBuffer(&desc, buffer.Out(), nullptr), DS_OK);
        if (buffer)
            Write(buffer.Get(), 0, bytes);
        return buffer;
    }

    // A 16-bit buffer of the samples (interleaved when stereo).
    ComPtr<IDirectSoundBuffer> MakeBuffer16(const std::vector<std::int16_t>& samples, WORD channels, DWORD rate,
                                            DWORD flags = 0)
    {
        std::vector<BYTE> bytes(samples.size() * 2);
        std::memcpy(bytes.data(), samples.data(), bytes.size());
        return MakeBuffer(bytes, Format(channels, rate), flags);
    }

    static void Write(IDirectSoundBuffer* buffer, DWORD offset, const std::vector<BYTE>& bytes)
    {
        LPVOID first = nullptr;
        LPVOID second = nullptr;
        DWORD firstBytes = 0;
        DWORD secondBytes = 0;
        // A range that runs past the buffer's end comes back as two pieces, the second starting at
        // the buffer's first byte; without a wrap the second pointer stays null.
        ASSERT_EQ(buffer->Lock(offset, static_cast<DWORD>(bytes.size()), &first, &firstBytes, &second, &secondBytes, 0),
                  DS_OK);
        std::memcpy(first, bytes.data(), firstBytes);
        if (second)
            std::memcpy(second, bytes.data() + firstBytes, secondBytes);
        ASSERT_EQ(buffer->Unlock(first, firstBytes, second, secondBytes), DS_OK);
    }

    // Mixes frames and gives them back interleaved, left first.
    static std::vector<std::int16_t> Step(std::size_t frames)
    {
        // Two samples a frame, because the mix is stereo even when the source buffer is mono.
        std::vector<std::int16_t> out(2 * frames);
        EXPECT_TRUE(DSoundOutput::Step(out.data(), frames));
        return out;
    }

    static DWORD Status(IDirectSoundBuffer* buffer)
    {
        DWORD status = 0;
        EXPECT_EQ(buffer->GetStatus(&status), DS_OK);
        return status;
    }

    static DWORD PlayCursor(IDirectSoundBuffer* buffer)
    {
        DWORD play = 0;
        DWORD write = 0;
        EXPECT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
        return play;
    }

    ComPtr<IDirectSound> m_directSound;
};
