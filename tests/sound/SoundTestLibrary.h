/*
 * Mixes sound on demand with time read from a variable, and feeds the library from memory through
 * callbacks that count their calls and can be told to fail. A test calls OpenDevice, then Load
 * with a PcmSource that it keeps alive, because the source's address is the user pointer of each
 * callback. Step then mixes frames, while Volume and Pan read the state of an instance's
 * DirectSound buffer.
 */
#pragma once

// A sound library opened on the stepped output, with sounds loaded from PCM made in the test
// and a clock the test moves.

#include "platform/dsound/SoundOutput.h"
#include "sound/SoundLibrary.h"
#include "support/CoreLinkDouble.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// 16-bit PCM a sound reads through the library's source callbacks.
struct PcmSource {
    std::vector<std::int16_t> samples;
    DWORD rate = 22050;
    DWORD channels = 1;
    bool failInfo = false;
    bool failRead = false;
    int infos = 0;
    int reads = 0;
    int closes = 0;

    DWORD Bytes() const { return static_cast<DWORD>(samples.size() * 2); }

    static int Info(const char*, DWORD* bytes, DWORD* rate, DWORD* bits, DWORD* channels, void* user)
    {
        auto* source = static_cast<PcmSource*>(user);
        ++source->infos;
        *bytes = source->Bytes();
        *rate = source->rate;
        *bits = 16;
        *channels = source->channels;
        // The four outputs are filled in even when failInfo is set, so only the return value
        // reports the failure.
        return !source->failInfo;
    }
    static int Read(void* destination, DWORD bytes, void* user)
    {
        auto* source = static_cast<PcmSource*>(user);
        ++source->reads;
        // No position is kept: each read copies from the first sample again, so only a request
        // larger than the whole source is too long.
        if (source->failRead || bytes > source->Bytes())
            return 0;
        std::memcpy(destination, source->samples.data(), bytes);
        return 1;
    }
    static int Close(void* user)
    {
        ++static_cast<PcmSource*>(user)->closes;
        return 1;
    }
};

// frames of one value on every channel.
inline PcmSource Constant(std::size_t frames, std::int16_t value, DWORD channels = 1)
{
    PcmSource source;
    source.channels = channels;
    source.samples.assign(frames * channels, value);
    return source;
}

class SoundTestLibrary : public ::testing::Test {
protected:
    static constexpr DWORD OutputRate = 22050;

    void SetUp() override
    {
        DSoundOutput::SetMode(DSoundOutput::Mode::Stepped, OutputRate);
        DSoundOutput::SetMasterGain(1.0f);
        // The clock is static and would otherwise carry its value over from the previous test.
        s_now = 1000;
        m_library.SetClock(&Now);
    }

    void TearDown() override
    {
        // The library closes while the output is still in the test's mode; only then do the shared
        // output settings go back.
        m_library.Close();
        DSoundOutput::SetMode(DSoundOutput::Mode::Device);
        DSoundOutput::SetReverbSupported(false);
    }

    void OpenDevice(DWORD flags)
    {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(m_library.Open(CSoundLibrary::LibraryVersion, 0));
        ASSERT_TRUE(m_library.OpenDevice(nullptr, m_library.GetDevice(0), flags)) << m_library.GetErrorText();
    }

    bool Load(SoundRecord& sound, PcmSource& source, const char* name, DWORD flags = 0)
    {
        return m_library.LoadSound(name, &sound, &PcmSource::Info, &PcmSource::Read, &PcmSource::Close, &source, flags);
    }

    void ExpectError(int code, DWORD detail)
    {
        EXPECT_EQ(m_library.GetLastError(), code);
        EXPECT_EQ(m_library.GetErrorDetail(), detail);
    }

    // Mixes frames and gives them back interleaved, left first.
    static std::vector<std::int16_t> Step(std::size_t frames)
    {
        std::vector<std::int16_t> out(2 * frames);
        EXPECT_TRUE(DSoundOutput::Step(out.data(), frames));
        return out;
    }

    IDirectSoundBuffer* Buffer(int index) { return m_library.GetInstanceBuffer(index); }

    LONG Volume(int index)
    {
        // DirectSound volumes run from -10000 to 0, so a 1 that comes back was never overwritten.
        LONG volume = 1;
        EXPECT_EQ(Buffer(index)->GetVolume(&volume), DS_OK);
        return volume;
    }

    LONG Pan(int index)
    {
        LONG pan = 1;
        EXPECT_EQ(Buffer(index)->GetPan(&pan), DS_OK);
        return pan;
    }

    static DWORD Now() { return s_now; }

    // Static because the clock is a plain function without a user pointer.
    static inline DWORD s_now = 0;
    // Declared before the library, so it is built first and destroyed last.
    CoreLinkDouble m_core;
    CSoundLibrary m_library;
};
