// Reads the input as a ".qmv" movie from memory: its header, then every frame's chunk walk,
// its sound chunk and the ADPCM geometry of the first one, as the player's reader does; then
// plays it with the movie player on the stepped output, so each frame's picture (MPEG-4 or
// JPEG) and sound (ADPCM or Vorbis) goes through the frame decoding, up to the movie's end.
#include "platform/dsound/SoundOutput.h"
#include "sound/SoundLibrary.h"
#include "sound/movie/QmvFormat.h"
#include "sound/movie/QmvPlayer.h"

#include <cstdint>
#include <span>
#include <vector>

namespace {

constexpr DWORD OutputRate = 22050;
// Pictures larger than this are left to the walk: the target buffer is the caller's.
constexpr std::size_t MaxPixels = 640 * 480;
// Frames played at most, loops and lying frame counts included.
constexpr int MaxSteps = 120;

void WalkFrames(std::span<const std::uint8_t> file)
{
    QmvHeader header;
    if (!ReadQmvHeader(file, header))
        return;
    const std::size_t size = file.size();
    std::size_t at = QmvHeaderSize;
    for (std::uint32_t frame = 0; frame < header.frameCount && size - at >= 4; ++frame) {
        const std::uint32_t frameSize = QmvFrameSize(file[at] | file[at + 1] << 8 | file[at + 2] << 16);
        if (frameSize < 4 || frameSize > size - at)
            return;
        std::span<const std::uint8_t> area = file.subspan(at + 4, frameSize - 4);
        std::size_t bytes = 0;
        WalkQmvChunks(area, [&bytes](const QmvChunk& chunk) {
            bytes += chunk.data.size();
            return true;
        });
        QmvChunk sound;
        if (FindQmvSoundChunk(area, static_cast<std::uint8_t>(header.trackCount - 1), sound) == QmvAudioKind::Adpcm) {
            QmvAdpcmLayout layout;
            QmvAdpcmGeometry(sound.data.size(), header.frameCount, layout);
        }
        at += frameSize;
    }
}

// The stepped output and a sound library on it, for the life of the process.
CSoundLibrary& SteppedLibrary()
{
    static CSoundLibrary library;
    static const bool opened = [] {
        DSoundOutput::SetMode(DSoundOutput::Mode::Stepped, OutputRate);
        Adpcm_Init(AdpcmLibraryVersion);
        return library.Open(CSoundLibrary::LibraryVersion, 0) &&
               library.OpenDevice(nullptr, library.GetDevice(0),
                                  CSoundLibrary::Mode2D | CSoundLibrary::NotifyWithoutThread |
                                      CSoundLibrary::NotifyByTimer);
    }();
    (void)opened;
    return library;
}

// Plays the movie in 32-bit pixels, its sound through waveOut, a frame's worth of output a
// step, until it ends.
void PlayFrames(std::span<const std::uint8_t> file)
{
    CSoundLibrary& library = SteppedLibrary();
    QmvPlayer player;
    const QmvMemoryMovie movie{file.data(), file.size()};
    if (player.Initialize(QmvPlayer::InterfaceVersion, 0, &library, nullptr) != QmvPlayer::Ok ||
        !player.SetSource(2, nullptr) || player.Open(reinterpret_cast<const char*>(&movie), 1) != QmvPlayer::Ok)
        return;
    const std::size_t pixels = std::size_t(player.GetWidth()) * std::size_t(player.GetHeight());
    if (pixels == 0 || pixels > MaxPixels) {
        player.Close();
        return;
    }
    player.SetUseSoundLibrary(false);
    // The input's last byte chooses looping, so that the replay of each pass is reached too.
    player.SetLoop(file.size() > QmvHeaderSize && (file[file.size() - 1] & 1));
    std::vector<std::uint8_t> target(pixels * 4);
    const HANDLE frameEvent = player.GetFrameEvent();
    if (player.Play(target.data(), QmvPlayer::BufferMode, 0, 16) != QmvPlayer::Ok && !player.IsRunning()) {
        player.Close();
        return;
    }
    const float fps = player.GetFramesPerSecond() > 1.0f ? player.GetFramesPerSecond() : 1.0f;
    std::vector<std::int16_t> out(2 * std::size_t(float(OutputRate) / fps + 1.0f));
    for (int step = 0; step < MaxSteps && player.IsRunning(); ++step) {
        DSoundOutput::Step(out.data(), out.size() / 2);
        // A step that brings no frame (the timer's first tick, the end) is followed by another.
        WaitForSingleObject(frameEvent, 20);
    }
    player.Close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::span<const std::uint8_t> file(data, size);
    WalkFrames(file);
    PlayFrames(file);
    return 0;
}
