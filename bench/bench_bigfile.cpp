// Decoding a compressed archive member through CBigFile::ReadFile in 64 KiB reads, against
// zlib's uncompress of the same bytes. Both report MB/s of decoded bytes.
#include "bfpack/BigFileWriter.h"
#include "foundation/BigFile.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Game-like content: a smooth picture with noise, French dialogue text, and a sound wave.
Bytes GameData()
{
    Bytes out;
    // A fixed seed gives the same bytes in each run, so that timings and ratios can be compared.
    // The picture that follows is 1024 * 512 * 3 = 1,572,864 bytes.
    std::mt19937 random(42);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 1024; ++x) {
            out.push_back(std::uint8_t((x / 4 + y / 3) & 0xFF));
            out.push_back(std::uint8_t(128 + 60 * std::sin(x * 0.02) + random() % 4));
            out.push_back(std::uint8_t((y * 2) & 0xFF));
        }
    const char* lines[] = {"Bonjour, etranger. Que cherchez-vous ici ?\r\n", "Le phare est ferme depuis l'hiver.\r\n",
                           "Prenez la cle sous la pierre, pres du puits.\r\n", "Je n'ai rien vu, je vous le jure.\r\n"};
    // Text fills the data up to about 2.2 million bytes; the last line may run a little past.
    while (out.size() < 2'200'000) {
        std::string line = lines[random() % 4];
        out.insert(out.end(), line.begin(), line.end());
    }
    for (int i = 0; i < 600'000; ++i) {
        // The peak is about 8000 + 3000 + 63 = 11,063, well within 16 bits. The 600,000 samples
        // add 1.2 million bytes, low byte first.
        auto sample = std::int16_t(8000 * std::sin(i * 0.031) + 3000 * std::sin(i * 0.0071) + int(random() % 64));
        out.push_back(std::uint8_t(sample));
        out.push_back(std::uint8_t(sample >> 8));
    }
    return out;
}

const Bytes& Data()
{
    static const Bytes data = GameData();
    return data;
}

// Owns a temporary archive with one compressed member; the file is removed with the object.
struct ArchiveOnDisk {
    std::string path;
    ArchiveOnDisk()
    {
        // mkstemp needs a writable array, since it puts the chosen name in place of the X's. It
        // also creates the file, so its descriptor is closed and the writer uses the path.
        char name[] = "/tmp/fendral-bench-XXXXXX";
        int fd = ::mkstemp(name);
        ::close(fd);
        path = name;
        CBigFileWriter writer;
        writer.AddFile("data\\member.bin", Data(), CBigFileWriter::Storage::Compressed);
        writer.Save(path);
    }
    ~ArchiveOnDisk() { std::remove(path.c_str()); }
};

void DecodeThroughArchive(benchmark::State& state)
{
    ArchiveOnDisk archive;
    CBigFile file;
    file.Init(CBigFile::LibraryVersion);
    if (!file.OpenArchive(archive.path.c_str(), 0)) {
        state.SkipWithError("archive did not open");
        return;
    }
    Bytes buffer(65536);
    for (auto _ : state) {
        std::int32_t handle = 0;
        // Opened anew in each pass, so that decoding starts from the member's first byte.
        file.OpenFile("data\\member.bin", &handle, CBigFile::BinaryMode);
        std::uint32_t count = 0;
        std::size_t total = 0;
        // A read that succeeds with a count of 0 ends the loop, as does a failed one. The last
        // block may be shorter than the buffer.
        while (file.ReadFile(handle, buffer.data(), std::uint32_t(buffer.size()), &count) && count > 0)
            total += count;
        benchmark::DoNotOptimize(total);
        file.CloseFile(handle);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(Data().size()));
    // Packed size over decoded size, worked out once after the timed loop.
    state.counters["ratio"] = double(CBigFileWriter::Compress(Data()).size()) / double(Data().size());
}

void DecodeWithZlib(benchmark::State& state)
{
    // compressBound gives the worst case for the buffer. compress2 then lowers packedSize to the
    // real length, so packedSize, not packed.size(), is the length of the stream.
    uLongf packedSize = compressBound(uLong(Data().size()));
    Bytes packed(packedSize);
    compress2(packed.data(), &packedSize, Data().data(), uLong(Data().size()), Z_DEFAULT_COMPRESSION);
    Bytes out(Data().size());
    for (auto _ : state) {
        // uncompress takes the room in out through size and writes back the decoded length, so it
        // is set again for each call.
        uLongf size = uLongf(out.size());
        uncompress(out.data(), &size, packed.data(), packedSize);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(Data().size()));
    state.counters["ratio"] = double(packedSize) / double(Data().size());
}

} // namespace

BENCHMARK(DecodeThroughArchive)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeWithZlib)->Unit(benchmark::kMillisecond);
