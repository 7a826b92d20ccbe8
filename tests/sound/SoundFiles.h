#pragma once

// Sound files made in the test: WAV buffers built chunk by chunk, Ogg Vorbis files made with
// libvorbisenc, and the data folders that hold them (loose in developer mode, or members of
// an archive in manifest mode) for the core's file manager.

#include "apcenc/VorbisWriter.h"
#include "base/ByteWriter.h"
#include "bfpack/BigFileWriter.h"
#include "foundation/FileManager.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// A RIFF file made of chunks given as (id, body); the RIFF size is computed unless given.
struct RiffBuilder {
    Bytes out;

    explicit RiffBuilder(std::string_view form = "WAVE") { Text("RIFF"), U32(0), Text(form); }
    RiffBuilder& Text(std::string_view text)
    {
        out.insert(out.end(), text.begin(), text.end());
        return *this;
    }
    RiffBuilder& U32(std::uint32_t value)
    {
        ByteWriter(out).U32(value);
        return *this;
    }
    RiffBuilder& Chunk(std::string_view id, const Bytes& body, std::int64_t size = -1)
    {
        Text(id);
        U32(static_cast<std::uint32_t>(size < 0 ? std::int64_t(body.size()) : size));
        out.insert(out.end(), body.begin(), body.end());
        if (body.size() % 2)
            out.push_back(0);
        return *this;
    }
    Bytes Build(std::int64_t riffSize = -1)
    {
        Bytes file = out;
        std::uint32_t size = static_cast<std::uint32_t>(riffSize < 0 ? std::int64_t(file.size() - 8) : riffSize);
        for (int i = 0; i < 4; ++i)
            file[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
        return file;
    }
};

// A "fmt " body: tag, channels, rate, the derived figures, bits, then extra zero bytes.
inline Bytes FormatBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                        std::size_t extra = 0)
{
    Bytes body;
    ByteWriter writer(body);
    writer.U16(tag);
    writer.U16(channels);
    writer.U32(rate);
    writer.U32(rate * channels * bits / 8);
    writer.U16(static_cast<std::uint16_t>(channels * bits / 8));
    writer.U16(bits);
    body.resize(body.size() + extra, 0);
    return body;
}

inline Bytes SampleBytes(const std::vector<std::int16_t>& samples)
{
    Bytes body;
    ByteWriter writer(body);
    for (std::int16_t sample : samples)
        writer.I16(sample);
    return body;
}

inline Bytes WaveFile(const std::vector<std::int16_t>& samples, std::uint16_t channels, std::uint32_t rate)
{
    return RiffBuilder().Chunk("fmt ", FormatBody(1, channels, rate, 16)).Chunk("data", SampleBytes(samples)).Build();
}

// frames of a tone on each channel, channel c at amplitude (c + 1) * amplitude.
inline std::vector<std::int16_t> Tone(std::size_t frames, int channels, double amplitude = 8000)
{
    std::vector<std::int16_t> samples;
    samples.reserve(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples.push_back(static_cast<std::int16_t>((c + 1) * amplitude * std::sin(0.03 * double(i))));
    return samples;
}

// An Ogg Vorbis file of the samples (interleaved), made with libvorbisenc.
inline Bytes VorbisFile(const std::vector<std::int16_t>& samples, int channels, long rate)
{
    Bytes file = EncodeVorbis(samples, channels, rate);
    EXPECT_FALSE(file.empty());
    return file;
}

// The data folder of a file manager: loose files in developer mode, or members of one
// archive listed by a manifest.
class SoundDataFolder {
public:
    SoundDataFolder(CFileManager& files, bool& developerMode) : m_files(files), m_developerMode(developerMode) {}

    void AddFile(const std::string& name, const Bytes& bytes) { m_entries.push_back({name, bytes}); }

    // Loose files under CMN\CMN of the data folder, read in developer mode.
    void Loose()
    {
        m_developerMode = true;
        for (const Entry& entry : m_entries)
            m_root.Write("Datas/CMN/CMN/" + Slashes(entry.name), std::string(entry.bytes.begin(), entry.bytes.end()));
        m_files.SetDataPath((m_root.Path() + "/Datas").c_str());
        ASSERT_TRUE(m_files.LoadManifest("anything"));
    }

    // Members of one archive (stored or compressed), listed by the manifest.
    void Packed(CBigFileWriter::Storage storage = CBigFileWriter::Storage::Stored)
    {
        m_developerMode = false;
        CBigFileWriter writer;
        std::string manifest = "SetGameVersion(1.0.0)\nAddBigFile(\"cmn_cmn.bf\",0,1)\n";
        for (const Entry& entry : m_entries) {
            writer.AddFile(entry.name, entry.bytes, storage);
            manifest += "AddFile(\"" + entry.name + "\",0,1)\n";
        }
        m_root.Write("Install/cd1/cmn_cmn.bf", "");
        ASSERT_TRUE(writer.Save(m_root.Path() + "/Install/cd1/cmn_cmn.bf"));
        m_root.Write("Install/CMN/CMN/INS/Install.ins", manifest);
        m_files.SetVolumeCallback([](std::uint8_t, void*) { return false; }, nullptr);
        m_files.SetDataPath((m_root.Path() + "/Install").c_str());
        ASSERT_TRUE(m_files.LoadManifest("INS\\Install.ins"));
    }

    const TempFolder& Root() const { return m_root; }

private:
    struct Entry {
        std::string name;
        Bytes bytes;
    };
    static std::string Slashes(std::string name)
    {
        for (char& c : name)
            if (c == '\\')
                c = '/';
        return name;
    }

    CFileManager& m_files;
    bool& m_developerMode;
    TempFolder m_root;
    std::vector<Entry> m_entries;
};
