// Reads the input as a ".qmv" movie from memory: its header, then every frame's chunk walk,
// its sound chunk and the ADPCM geometry of the first one, as the player's reader does; then
// plays it with the movie player on the stepped output, so each frame's picture (MPEG-4 or
// JPEG) and sound (ADPCM or Vorbis) goes through the frame decoding, up to the movie's end.
#include "platform/dsound/SoundOutput.h"
#include "sound/SoundLibrary.h"
#include "sound/movie/QmvFormat.h"
#include "sound/movie/QmvPlayer.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace {

constexpr DWORD OutputRate = 22050;
// Pictures larger than this are left to the walk: the target buffer is the caller's, and it
// and the player's work buffers grow with the size the header claims, not with the input (a
// claim of 640 by 480 cleared megabytes for every input that made it).
constexpr std::size_t MaxPixels = 256 * 256;
// Steps played at most, loops and lying frame counts included.
constexpr int MaxSteps = 120;
// How long a sound movie's step waits for its frame, which the sound thread decodes: long
// enough for a loaded machine to run that thread, since it is waited for in vain only once.
constexpr DWORD SoundFrameWait = 200;

// The frames whose chunks the file holds, walked as the player's reader walks them.
int WalkFrames(std::span<const std::uint8_t> file)
{
    QmvHeader header;
    if (!ReadQmvHeader(file, header))
        return 0;
    const std::size_t size = file.size();
    std::size_t at = QmvHeaderSize;
    int walked = 0;
    for (std::uint32_t frame = 0; frame < header.frameCount && size - at >= 4; ++frame, ++walked) {
        const std::uint32_t frameSize = QmvFrameSize(file[at] | file[at + 1] << 8 | file[at + 2] << 16);
        if (frameSize < 4 || frameSize > size - at)
            return walked;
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
    return walked;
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
// step, until it ends, or for one pass over the frames the file holds (two when it loops, so
// that the replay of a pass is reached), and a step more for the clock's first tick and one
// for the end: a movie that loops, or whose header claims more frames than it holds, would
// play on for every step allowed, the same frames again.
void PlayFrames(std::span<const std::uint8_t> file, int frames)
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
    const bool looping = file.size() > QmvHeaderSize && (file[file.size() - 1] & 1);
    player.SetLoop(looping);
    std::vector<std::uint8_t> target(pixels * 4);
    const HANDLE frameEvent = player.GetFrameEvent();
    if (player.Play(target.data(), QmvPlayer::BufferMode, 0, 16) != QmvPlayer::Ok && !player.IsRunning()) {
        player.Close();
        return;
    }
    const float fps = player.GetFramesPerSecond() > 1.0f ? player.GetFramesPerSecond() : 1.0f;
    std::vector<std::int16_t> out(2 * std::size_t(float(OutputRate) / fps + 1.0f));
    const int passes = looping ? 2 : 1;
    const int steps = std::min(MaxSteps, passes * frames + 2);
    // A silent movie's clock is a timer, which the step runs before it returns: its frame, if
    // the step brought one, is decoded by then, and a step that brings none (the timer's first
    // tick, the end) is followed by another. A sound's clock is the wave device's thread, then
    // the player's sound thread: the frame comes a little after the step, and every step
    // brings one while the sound plays. A sound that cannot be decoded ends the sound thread
    // with the movie still running: the first step without its frame ends the play, where
    // each further step would have waited as long for nothing.
    const bool sound = player.HasSound();
    for (int step = 0; step < steps && player.IsRunning(); ++step) {
        DSoundOutput::Step(out.data(), out.size() / 2);
        if (WaitForSingleObject(frameEvent, sound ? SoundFrameWait : 0) != WAIT_OBJECT_0 && sound)
            break;
    }
    player.Close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::span<const std::uint8_t> file(data, size);
    PlayFrames(file, WalkFrames(file));
    return 0;
}
