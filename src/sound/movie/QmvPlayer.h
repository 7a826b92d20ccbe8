#pragma once

// Plays one ".qmv" movie: a reader thread fills a ring of frame slots ahead of the picture,
// and one clock decodes a frame a tick: the sound library's stream (each refill of one frame's
// sound), or a periodic multimedia timer at the frame period for a movie without sound. The
// caller's thread waits on the frame event, so the movie paces it; or, in window mode, the
// player decodes into a bitmap of its window's and a thread of its own copies each frame into
// the window. Every operation returns 0 or an error code, and the last failure stays in
// GetError.

#include "platform/ijl/Ijl.h"
#include "platform/win32/Sync.h"
#include "platform/winmm/WaveOut.h"
#include "sound/Adpcm.h"
#include "sound/movie/QmvAlpha.h"
#include "sound/movie/QmvFormat.h"
#include "sound/movie/QmvSoundRing.h"
#include "sound/movie/QmvSource.h"

#include <vorbis/vorbisfile.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

class CBigFile;
class CSoundLibrary;
struct StreamHandleRecord;

class QmvPlayer {
public:
    static constexpr int InterfaceVersion = 10000;

    enum Error : int {
        Ok = 0,
        NoMemory = 1,
        Refused = 2,
        ReadError = 3,
        NoPicture = 4,
        WrongVersion = 5,
        SoundLibraryFailure = 6,
        WindowFailure = 8,
        EndOfFrames = 9,
        BadArgument = 10,
        ThreadFailure = 11,
        SoundDecoding = 12,
        WaveOutFailure = 13,
    };
    enum Mode : int { WindowMode = 1, BufferMode = 2 };
    // Initialize's flag: make and own a sound library when none is lent.
    static constexpr std::uint8_t OwnLibraryFlag = 0x1;
    // The waveOut road queues this many buffers of one frame's sound.
    static constexpr int WaveBufferCount = 32;

    // A frame's slot: the frame's chunks, owned. The reader fills it before it puts it in the
    // slot array, so a slot that can be found is complete.
    struct Slot {
        std::vector<std::uint8_t> data;
        int frame = 0;
    };

    using FrameCallback = void (*)(void* context);
    // (tag, stream and padding bytes; data; length; context) for each chunk of a decoded frame
    // but "IX", "AA" and "BB".
    using DataCallback = void (*)(const std::uint8_t* header, const std::uint8_t* data, std::uint32_t length,
                                  void* context);
    // Phase 0, before a frame with an alpha plane is blended: the callback points *picture at
    // the background (the frame's size, the output format) and sets *pitch to its row pitch in
    // pixels. Phase 1, after the blend (and the enlargement): *picture is the target and *pitch
    // the width of what was written there.
    using AlphaCallback = void (*)(const void** picture, int phase, int* pitch, void* context);

    // The MPEG-4 decoder's output of the last decode: its planes and strides. With no output
    // format, the player's own Y, U and V planes: one YV12 picture of rows without gaps that
    // plane 0 starts (Y, then V, then U). No Y plane: no MPEG-4 frame yet.
    struct VideoImage {
        int colourSpace = 0;
        void* plane[4] = {};
        int stride[4] = {};
    };

    QmvPlayer();
    QmvPlayer(const QmvPlayer&) = delete;
    QmvPlayer& operator=(const QmvPlayer&) = delete;
    ~QmvPlayer();

    // ---- life cycle (QmvPlayer.cpp) ----

    int Initialize(int version, std::uint8_t flags, CSoundLibrary* library, void* reserved);
    void Reset();
    // Refused while open or running. Kind 0 host file, 1 archive member (needs the archive),
    // 2 memory (Open's name is then a QmvMemoryMovie).
    bool SetSource(int kind, CBigFile* archive);
    int Open(const char* name, int pixelFormat);
    void Close();
    int GetError() const { return m_error.load(); }

    // ---- settings (QmvPlayer.cpp); each false while running ----

    int SetPixelFormat(int format);
    bool SetFullScreenSize(int size);
    bool SetFrameLimit(int frames);
    bool SelectAudioTrack(int track);
    bool SetLoop(bool loop);
    bool SetUseSoundLibrary(bool use);
    bool SetWindowOptions(bool keepDisplay, int x, int y);
    bool SetFrameCallback(FrameCallback callback, void* context);
    // An auto-reset event set after each decoded frame and at the end; the player owns it.
    HANDLE GetFrameEvent();
    bool SetDataCallback(DataCallback callback, void* context);
    void SetAlphaCallback(AlphaCallback callback, void* context);

    // ---- playback (QmvPlayerPlay.cpp) ----

    // Buffer mode: target is the caller's picture of the output size, in the output format.
    // Window mode: target is the window (HWND) whose client area shows the movie; the player
    // decodes into a bitmap of its own, of 5-5-5 pixels for a 16-bit output and 32-bit ones
    // otherwise (a 5-6-5 output becomes 5-5-5, no output format the 32-bit one).
    int Play(void* target, int mode, int extra, int slotCount);
    // Opens the movie, makes a child window of the parent's class at the window options' place
    // and of the output size, plays it there whichever road its sound takes, and starts the
    // thread that copies each frame into the window. Close destroys the window.
    int PlayInWindow(const char* name, HWND parent, int frameLimit);
    // The window PlayInWindow made, while it lives; null otherwise.
    HWND GetMovieWindow() const { return m_ownWindow; }
    void Pause();
    void Resume();
    bool SetVolume(int volume);
    void SetPlaybackRate(float rate);
    bool GetAudioFormat(bool* stereo, int* sampleRate) const;
    bool IsRunning() const;
    int BufferedFrameCount() const;

    // ---- the movie as read ----

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetFrameCount() const { return m_frameCount; }
    float GetFramesPerSecond() const { return m_framesPerSecond; }
    int GetCurrentFrame() const { return m_currentFrame.load(); }
    int GetLoopPasses() const { return m_loopPasses.load(); }
    int GetSlotCount() const { return m_slotCount; }
    int GetBytesPerPixel() const { return m_bytesPerPixel; }
    int GetOutputWidth() const { return m_outputWidth; }
    int GetOutputHeight() const { return m_outputHeight; }
    std::uint8_t GetSelectedStream() const { return m_selectedStream; }
    bool HasSound() const { return m_audioOn; }
    bool IsAudioViaLibrary() const { return m_audioViaLibrary; }
    std::uint32_t GetPcmBytesPerFrame() const { return m_pcmBytesPerFrame; }
    std::uint64_t GetTotalPcmBytes() const { return m_totalPcmBytes; }
    std::uint32_t GetTimerPeriod() const { return m_timerPeriod; }
    // The source's offset where the reader reads next.
    std::uint64_t GetReadOffset() const;
    // The waveOut road's device while it plays; null otherwise.
    HWAVEOUT GetWaveOut() const { return m_waveOut; }
    bool OwnsSoundLibrary() const { return m_ownedLibrary != nullptr; }
    CSoundLibrary* GetSoundLibrary() const { return m_library; }

    // ---- frame and chunk access (QmvPlayerFrames.cpp) ----

    bool IsFrameLoaded(int frame) const;
    // Slots that hold a frame.
    int LoadedSlotCount() const;
    bool FreeSlot(int frame);
    // The first chunk of the frame's slot with that tag and stream; null when none.
    const std::uint8_t* FindChunk(int frame, const char* tag, std::uint32_t* length, std::uint8_t stream) const;

    // One frame: waits for its slot, decodes its picture and its sound, hands its chunks to the
    // data callback, frees or keeps the slot and moves on. A frame whose picture or sound
    // cannot be decoded moves on too, its code (4 or 12) kept as the error.
    int DecodeFrame(int frame, void* sound, std::uint32_t soundBytes);

    // ---- frame decoding (QmvPlayerDecode.cpp) ----

    // Bytes used, or -1. The output colour space follows the output format's green width.
    // type, when given, receives the kind of what was decoded (xvidcore's statistics type).
    int DecodeVideoFrame(const std::uint8_t* bitstream, void* destination, int length, int* type = nullptr);
    const VideoImage& GetVideoImage() const { return m_videoImage; }
    // The whole picture as 3-byte pixels, red first when the header's colour flag is set; false
    // for a picture that is not the movie's size.
    bool DecodeJpegFrame(const std::uint8_t* data, void* destination, std::uint32_t length);
    // One read of the reader thread: 0, or the code that ends it (9 at the end marker).
    int ReadFrame();

    // ---- the clocks' entry points (QmvPlayerClocks.cpp) ----

    static int OnStreamFormat(const char* name, DWORD* bytes, DWORD* rate, DWORD* bits, DWORD* channels, void* player);
    static int OnStreamNotify(void* buffer, DWORD bytes, void* player);
    static void OnTimer(UINT id, UINT message, DWORD_PTR player, DWORD_PTR, DWORD_PTR);
    static void WaveOutCallback(HWAVEOUT device, UINT message, DWORD_PTR player, DWORD_PTR, DWORD_PTR);

private:
    void ReleaseHandles();
    int ReadHeader(int pixelFormat);
    bool InitVideoDecoder(bool detectCpu);
    void DestroyVideoDecoder();
    void FreeWorkBuffers();
    void SetRunning(bool running);
    bool Running() const;
    // Play's steps past the reader's start.
    int StartClock();
    // Leaves the sound on with its road chosen, or off with the error kept (the timer then
    // runs), or the player closed.
    void StartSound(const QmvChunk& chunk, QmvAudioKind kind);
    bool StartAdpcm(const QmvChunk& chunk);
    bool StartVorbis(const QmvChunk& chunk);
    // A frame's sound no movie has: one error line, and the playback fails as for a bad frame.
    void RefuseSoundGeometry();
    bool OpenVorbis();
    void CloseVorbis();
    void OpenWaveOut();
    int StartLibraryRoad();
    int QueueWaveBuffers();
    static unsigned AudioThread(void* player);
    void RunAudio();
    void StopAudioThread();
    void CloseWaveOut();
    // Play's window-mode steps: the output format, the bitmap and the display.
    int StartWindowMode(HWND window);
    // A top-down bitmap of the output size and bytes per pixel, its pixels in pixels.
    HBITMAP CreateFrameDib(HWND window, void** pixels) const;
    static unsigned WindowThread(void* player);
    void RunWindow();
    // Copies the bitmap into the window's client area.
    void ShowFrame();
    void StopWindowThread();
    void CloseWindowMode();
    // The 3-byte rows of a JPEG picture into the target's pixels, in the output format.
    void ConvertRgbRows(const std::uint8_t* rows, std::uint8_t* into) const;
    bool StartTimer(std::uint32_t period);
    void StopTimer();
    void StopClock();
    void StopReader();
    void FrameDone();
    static unsigned ReaderThread(void* player);
    void RunReader();
    // Needs m_lock held.
    Slot* FindSlotLocked(int frame) const;
    // The reader ended or the movie stopped: no slot will come any more.
    bool StoppedLocked() const;
    void ForEachDataChunk(const Slot& slot);
    // Decoding steps of DecodeFrame; each keeps its failure with KeepError.
    int DecodePicture(const Slot& slot);
    int DecodeXvid(std::span<const std::uint8_t> data, void* destination);
    // Where the MPEG-4 decoder writes the planes of a frame with no output format.
    void PlanesLayout(void* (&plane)[4], int (&stride)[4]);
    void AlphaRoad(std::span<const std::uint8_t> alpha);
    void ScaleToTarget(const std::uint8_t* picture);
    void DecodeAdpcmSound(const Slot& slot, int frame, std::uint8_t* sound, std::uint32_t bytes);
    void DecodeVorbisSound(const Slot& slot, int frame, std::uint8_t* sound, std::uint32_t bytes);
    void KeepError(int code);
    // Codes after which a frame still moves on.
    static bool Skippable(int code) { return code == Ok || code == NoPicture || code == SoundDecoding; }

    // movie
    QmvHeader m_header;
    int m_width = 0;
    int m_height = 0;
    int m_frameCount = 0;
    float m_framesPerSecond = 15.0f;
    std::uint8_t m_rgbOrder = 0;
    std::uint8_t m_trackCount = 1;
    std::uint8_t m_selectedStream = 0;
    bool m_audioOn = false;
    // output format
    int m_bytesPerPixel = 2;
    int m_bits[4] = {};
    std::uint32_t m_masks[4] = {};
    int m_fullScreenSize = 0;
    int m_outputWidth = 0;
    int m_outputHeight = 0;
    // playback
    int m_mode = 0;
    std::atomic<int> m_nextRead{0};
    std::atomic<int> m_currentFrame{0};
    std::atomic<int> m_loopState{0};
    std::atomic<int> m_loopPasses{0};
    int m_slotCount = 0;
    std::vector<std::unique_ptr<Slot>> m_slots;
    bool m_decoding = false;
    bool m_open = false;
    // targets
    void* m_target = nullptr;
    int m_targetExtra = 0;
    std::vector<std::uint8_t> m_fullScreenBuffer;
    std::vector<std::uint8_t> m_ownBuffer;
    bool m_keepDisplay = false;
    int m_windowX = 0;
    int m_windowY = 0;
    // window mode: the window shown into, its bitmap, the window PlayInWindow made and the
    // screen size to go back to
    HWND m_window = nullptr;
    HBITMAP m_dib = nullptr;
    HWND m_ownWindow = nullptr;
    HANDLE m_windowThread = nullptr;
    bool m_displaySwitched = false;
    int m_savedScreenWidth = 0;
    int m_savedScreenHeight = 0;
    // A JPEG frame's 3-byte picture before it becomes the bitmap's pixels.
    std::vector<std::uint8_t> m_windowRows;
    // audio
    bool m_useSoundLibrary = true;
    CSoundLibrary* m_library = nullptr;
    std::unique_ptr<CSoundLibrary> m_ownedLibrary;
    bool m_audioViaLibrary = false;
    StreamHandleRecord* m_stream = nullptr;
    int m_volume = 100;
    std::uint64_t m_totalPcmBytes = 0;
    std::uint32_t m_sampleRate = 0;
    bool m_stereo = false;
    std::uint32_t m_pcmBytesPerFrame = 0;
    AdpcmDecodeState m_adpcm;
    std::vector<std::uint8_t> m_firstAdpcmChunk;
    // waveOut road: the buffers are made once and never move while the device holds them.
    struct WaveBuffer {
        WAVEHDR header{};
        std::vector<std::uint8_t> data;
    };
    HWAVEOUT m_waveOut = nullptr;
    std::vector<WaveBuffer> m_waveBuffers;
    int m_nextBuffer = 0;
    HANDLE m_audioSemaphore = nullptr;
    HANDLE m_audioThread = nullptr;
    // Vorbis: the decoder reads the ring, which the frames' chunks fill.
    QmvSoundRing m_ring;
    OggVorbis_File m_vorbis{};
    bool m_vorbisOpen = false;
    // synchronisation: unnamed events of this player's own
    HANDLE m_closeEvent = nullptr;
    HANDLE m_runEvent = nullptr;
    HANDLE m_freeSlots = nullptr;
    HANDLE m_frameEvent = nullptr;
    HANDLE m_reader = nullptr;
    std::atomic<std::thread::id> m_readerId{};
    bool m_readerExited = false;
    // Set by a failed decode; the reader then ends the movie.
    std::atomic<bool> m_stopReading{false};
    // Guards the slots, the decoding flag and the reader's exit, and wakes their waiters.
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    // Held while a frame's picture is decoded into the output and while the window thread
    // copies the window's bitmap: the decode runs outside m_lock.
    std::mutex m_pictureLock;
    // source
    QmvSource m_source;
    // timer
    bool m_timerActive = false;
    std::atomic<bool> m_skipNextTick{false};
    std::atomic<bool> m_inCallback{false};
    std::uint32_t m_timerPeriod = 0;
    UINT m_timerId = 0;
    // callbacks
    FrameCallback m_frameCallback = nullptr;
    DataCallback m_dataCallback = nullptr;
    AlphaCallback m_alphaCallback = nullptr;
    void* m_context = nullptr;
    // decoders
    JPEG_CORE_PROPERTIES m_jpeg{};
    bool m_jpegReady = false;
    void* m_videoDecoder = nullptr;
    VideoImage m_videoImage;
    // The planes of the last MPEG-4 frame with no output format (see VideoImage).
    std::vector<std::uint8_t> m_planes;
    // The size of the MPEG-4 stream's last VOL header; 0 before any.
    int m_videoWidth = 0;
    int m_videoHeight = 0;
    std::unique_ptr<QmvAlphaTables> m_alphaTables;
    std::atomic<int> m_error{0};
};
