#pragma once

// The process's sound library started as the engine starts it (CSoundManager::Initialize) on
// the stepped output, over a data folder of small sounds made in the test, with the sound
// link's double standing in for the core; the log goes to a file the test reads back.

#include "apcenc/ApcEncoder.h"
#include "foundation/DebugLog.h"
#include "platform/dsound/SoundOutput.h"
#include "platform/win32/Time.h"
#include "sound/Adpcm.h"
#include "sound/MixerVolumes.h"
#include "sound/Sound.h"
#include "sound/SoundLibrary.h"
#include "sound/SoundManager.h"
#include "sound/SoundManagerEx.h"
#include "support/SoundLinkDouble.h"

#include "SoundFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

class SoundBankFixture : public ::testing::Test {
protected:
    static constexpr DWORD Rate = 22050;
    // 50 ms of sound.
    static constexpr std::size_t ShortFrames = 1102;
    static constexpr std::int16_t Loudness = 8000;

    // The data folder's sounds; a test adds its own before Start.
    virtual void AddFiles()
    {
        m_data.AddFile("snd\\beep.wav", WaveFile(Flat(ShortFrames), 1, Rate));
        m_data.AddFile("snd\\long.wav", WaveFile(Flat(Rate), 1, Rate));
        m_data.AddFile("snd\\long.apc", EncodeApc(Flat(Rate), Rate, false));
        m_data.AddFile("snd\\stream.apc", EncodeApc(Flat(Rate * 3 / 2), Rate, false));
        m_data.AddFile("ogg\\door.ogg", VorbisFile(Tone(Rate / 2, 1), 1, Rate));
    }

    void SetUp() override
    {
        DSoundOutput::SetMode(DSoundOutput::Mode::Stepped, Rate);
        DSoundOutput::SetMasterGain(1.0f);
        SetTimeSource([](void*) { return s_now; }, nullptr);
        s_now = 10000;
        m_link.logEnabled = true;
        // The APC writer needs the codec.
        ASSERT_EQ(Adpcm_Init(CSoundManager::AdpcmVersion), 0);
        InitDebugLog((m_data.Root().Path() + "/report.log").c_str(), true, false);
        AddFiles();
        m_data.Loose();
    }

    void TearDown() override
    {
        m_bank.DestroyAllSounds();
        g_soundLibrary.Close();
        for (auto setter :
             {&CSound::SetSfxFactor, &CSound::SetVoiceFactor, &CSound::SetAmbientFactor, &CSound::SetSfx3dFactor})
            setter(1.0f);
        CSound::SetSilenceThresholds(4, 1000, 800);
        SetTimeSource(nullptr, nullptr);
        InitDebugLog(nullptr, true, true);
        m_link.logEnabled = false;
        DSoundOutput::SetMode(DSoundOutput::Mode::Device);
        DSoundOutput::SetMasterGain(1.0f);
        DSoundOutput::SetDeviceUsable(0, true);
        DSoundOutput::SetDeviceUsable(1, true);
        DSoundOutput::SetListenerAvailable(true);
    }

    void Start() { ASSERT_TRUE(CSoundManager::Initialize(nullptr)) << Log(); }

    std::string Log() const { return m_data.Root().Read("report.log"); }
    bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }

    static std::vector<std::int16_t> Flat(std::size_t frames, std::int16_t value = Loudness)
    {
        return std::vector<std::int16_t>(frames, value);
    }

    // Mixes frames and gives them back interleaved, left first.
    static std::vector<std::int16_t> Step(std::size_t frames)
    {
        std::vector<std::int16_t> out(2 * frames);
        EXPECT_TRUE(DSoundOutput::Step(out.data(), frames));
        return out;
    }

    static int Peak(const std::vector<std::int16_t>& samples)
    {
        int peak = 0;
        for (std::int16_t sample : samples)
            peak = std::max(peak, std::abs(int(sample)));
        return peak;
    }

    // Mixes frames in frames of one game-time step each, running the bank's Update after each.
    void Run(std::size_t steps, std::size_t frames = 441, std::uint32_t milliseconds = 20)
    {
        for (std::size_t i = 0; i < steps; ++i) {
            Step(frames);
            m_time += milliseconds;
            m_bank.Update(m_time);
        }
    }

    static inline DWORD s_now = 0;
    SoundLinkDouble m_link;
    SoundDataFolder m_data{m_link.files, m_link.developerMode};
    CSoundManagerEx m_bank;
    std::uint32_t m_time = 1000;
};
