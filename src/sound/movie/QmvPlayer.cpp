/*
 * Prepares the player, opens a movie and keeps the settings that playback reads later. Initialize
 * resets the state and settles which sound library is used, SetSource chooses where the bytes come
 * from, and Open reads the 64-byte header, takes sizes, stream and frame rate from it and lets
 * SetPixelFormat size a work buffer. The run event is the shared sign that a movie plays: setters
 * such as SetLoop and SetFrameLimit test it through Running and refuse while it is set.
 */
#include "sound/movie/QmvPlayer.h"

#include "sound/SoundLibrary.h"

#include <xvid.h>

#include <mutex>

QmvPlayer::QmvPlayer() { Reset(); }

QmvPlayer::~QmvPlayer()
{
    Close();
    ReleaseHandles();
}

void QmvPlayer::ReleaseHandles()
{
    // m_library may point at the owned library, so the pointer is cleared along with it. A lent
    // library is only forgotten, not closed.
    if (m_ownedLibrary)
        m_ownedLibrary->Close();
    m_ownedLibrary.reset();
    m_library = nullptr;
    // Nulled handles make a second call harmless and let Running answer false when there is no
    // event.
    for (HANDLE* handle : {&m_closeEvent, &m_runEvent, &m_frameEvent}) {
        if (*handle)
            CloseHandle(*handle);
        *handle = nullptr;
    }
}

void QmvPlayer::Reset()
{
    Close();
    ReleaseHandles();
    m_header = QmvHeader{};
    m_width = m_height = m_frameCount = 0;
    m_framesPerSecond = 15.0f;
    m_rgbOrder = 0;
    m_trackCount = 1;
    m_selectedStream = 0;
    m_audioOn = false;
    m_bytesPerPixel = 2;
    std::fill(std::begin(m_bits), std::end(m_bits), 0);
    std::fill(std::begin(m_masks), std::end(m_masks), 0u);
    m_fullScreenSize = m_outputWidth = m_outputHeight = 0;
    m_mode = 0;
    m_loopState = 0;
    m_keepDisplay = false;
    m_windowX = m_windowY = 0;
    m_useSoundLibrary = true;
    m_volume = 100;
    m_frameCallback = nullptr;
    m_dataCallback = nullptr;
    m_alphaCallback = nullptr;
    m_context = nullptr;
    m_source.Select(QmvSource::HostFile, nullptr);
    m_error = Ok;
    // Our own unnamed events: no other program can set or reset them.
    m_closeEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Manual-reset, because Running polls it with zero-time waits: an auto-reset event would be
    // cleared by the first poll that found it set.
    m_runEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

int QmvPlayer::Initialize(int version, std::uint8_t flags, CSoundLibrary* library, void*)
{
    // Tested before Reset, so a refused call leaves the player as it was. A lent library wins over
    // the flag; with neither, the call still succeeds and m_library stays null.
    if (version != InterfaceVersion)
        return WrongVersion;
    Reset();
    if (library) {
        m_library = library;
        return Ok;
    }
    if (flags & OwnLibraryFlag) {
        m_ownedLibrary = std::make_unique<CSoundLibrary>();
        m_ownedLibrary->Open(CSoundLibrary::LibraryVersion, 0);
        m_library = m_ownedLibrary.get();
    }
    return Ok;
}

bool QmvPlayer::SetSource(int kind, CBigFile* archive)
{
    if (Running() || m_open)
        return false;
    // Of the three refusals here, only this one writes m_error.
    if (kind < QmvSource::HostFile || kind > QmvSource::Memory) {
        m_error = BadArgument;
        return false;
    }
    if (kind == QmvSource::ArchiveFile && !archive)
        return false;
    m_source.Select(static_cast<QmvSource::Kind>(kind), archive);
    return true;
}

int QmvPlayer::Open(const char* name, int pixelFormat)
{
    if (Running() || m_open)
        return Refused;
    // Gives up its time slice until the close event is reset. The event is manual-reset, so this
    // test does not clear it.
    while (WaitForSingleObject(m_closeEvent, 0) == WAIT_OBJECT_0)
        Sleep(0);
    Close();
    if (!m_source.Open(name))
        return Refused;
    // Must be set before ReadHeader, which calls SetPixelFormat, and that refuses while no movie
    // is open.
    m_open = true;
    if (ReadHeader(pixelFormat) != Ok) {
        // Carried over Close, so that GetError still tells why the header was refused.
        int error = m_error;
        Close();
        m_error = error;
        return error;
    }
    m_jpeg = JPEG_CORE_PROPERTIES{};
    m_jpeg.DIBChannels = 4;
    // A failure here does not fail Open: DecodeJpegFrame tests the flag and turns down each JPEG
    // picture instead.
    m_jpegReady = ijlInit(&m_jpeg) == IJL_OK;
    m_videoImage = VideoImage{};
    // Zero means that no VOL header has been seen, and DecodeXvid then skips its size comparison.
    m_videoWidth = m_videoHeight = 0;
    // The MPEG-4 decoder is made at the first MPEG-4 picture: a movie of JPEG pictures, or one
    // that ends before its first picture, never needs its tables and buffers.
    return m_error;
}

int QmvPlayer::ReadHeader(int pixelFormat)
{
    m_error = Ok;
    std::uint8_t bytes[QmvHeaderSize];
    if (!m_source.Read(bytes, QmvHeaderSize) || !ReadQmvHeader(bytes, m_header))
        return m_error = ReadError;
    // Sides the work buffers could not justify are refused before anything is allocated.
    if (m_header.width == 0 || m_header.height == 0 || m_header.width > QmvMaxSide || m_header.height > QmvMaxSide)
        return m_error = ReadError;
    m_width = m_header.width;
    m_height = m_header.height;
    m_frameCount = m_header.frameCount;
    m_audioOn = m_header.audio;
    m_trackCount = m_header.trackCount;
    // Streams are numbered from the far end of the tracks, so this is track 0 of SelectAudioTrack:
    // with 3 tracks, stream 2.
    m_selectedStream = static_cast<std::uint8_t>(m_trackCount - 1);
    if (m_audioOn && Adpcm_Init(AdpcmLibraryVersion) != AdpcmOk) {
        m_audioOn = false;
        m_error = SoundDecoding;
    }
    m_rgbOrder = m_header.rgbOrder;
    m_framesPerSecond = m_header.FramesPerSecond();
    // Comes after the sizes are stored, because the work buffer is computed from m_width and
    // m_height.
    SetPixelFormat(pixelFormat);
    return m_error;
}

bool QmvPlayer::InitVideoDecoder(bool detectCpu)
{
    // xvidcore's tables are the process's own: built once, not again at every movie while
    // another player's decoder may be reading them.
    static std::once_flag initialized;
    // Only the first call in the process has its detectCpu heeded; later calls skip the block
    // whatever they pass.
    std::call_once(initialized, [detectCpu] {
        xvid_gbl_init_t init{};
        init.version = XVID_VERSION;
        // With 0 xvidcore detects the processor itself; the force flag alone turns its
        // processor-specific routines off.
        init.cpu_flags = detectCpu ? 0u : static_cast<unsigned>(XVID_CPU_FORCE);
        xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
    });
    // Width and height stay 0, so the decoder takes its size from the stream's VOL header, which
    // DecodeVideoFrame records.
    xvid_dec_create_t create{};
    create.version = XVID_VERSION;
    if (xvid_decore(nullptr, XVID_DEC_CREATE, &create, nullptr) < 0)
        return false;
    m_videoDecoder = create.handle;
    return true;
}

void QmvPlayer::DestroyVideoDecoder()
{
    if (!m_videoDecoder)
        return;
    xvid_decore(m_videoDecoder, XVID_DEC_DESTROY, nullptr, nullptr);
    m_videoDecoder = nullptr;
}

void QmvPlayer::FreeWorkBuffers()
{
    m_fullScreenBuffer = {};
    m_ownBuffer = {};
    m_planes = {};
    // Its plane pointers may lead into m_planes, so it must not outlive their contents.
    m_videoImage = VideoImage{};
}

// Formats are 0 none, 1 32-bit, 2 5-5-5 and 3 5-6-5. The green width kept in m_bits[1] is what the
// decoding code later switches on. The result is the kept error, so an earlier failure shows
// through even when the format was taken.
int QmvPlayer::SetPixelFormat(int format)
{
    struct Format {
        int bytesPerPixel;
        int bits[3];
        std::uint32_t masks[3];
    };
    static constexpr Format Formats[] = {
        {0, {0, 0, 0}, {0, 0, 0}},
        {4, {8, 8, 8}, {0xFF0000, 0xFF00, 0xFF}},
        {2, {5, 5, 5}, {0x7C00, 0x3E0, 0x1F}},
        {2, {5, 6, 5}, {0xF800, 0x7E0, 0x1F}},
    };
    if (!m_open)
        return m_error = Refused;
    if (format < 0 || format > 3)
        return m_error = BadArgument;
    const Format& chosen = Formats[format];
    m_bytesPerPixel = chosen.bytesPerPixel;
    for (int channel = 0; channel < 3; ++channel) {
        m_bits[channel] = chosen.bits[channel];
        m_masks[channel] = chosen.masks[channel];
    }
    m_bits[3] = 0;
    m_masks[3] = 0;
    // Sides are at most 8192, so the product stays well inside 64 bits.
    const std::uint64_t bytes = std::uint64_t(m_width) * std::uint64_t(m_height) * std::uint64_t(m_bytesPerPixel);
    // Either buffer is sized for the movie's picture, not the enlarged one: 640x480 in a 16-bit
    // format takes 614,400 bytes, and format 0 takes none. DecodePicture enlarges the one it
    // decodes into when it needs more.
    std::vector<std::uint8_t>& buffer = m_fullScreenSize != 0 ? m_fullScreenBuffer : m_ownBuffer;
    if (m_fullScreenSize == 0) {
        m_outputWidth = m_width;
        m_outputHeight = m_height;
    }
    try {
        buffer.assign(static_cast<std::size_t>(bytes), 0);
    } catch (const std::bad_alloc&) {
        FreeWorkBuffers();
        return m_error = NoMemory;
    }
    return m_error;
}

bool QmvPlayer::SetFullScreenSize(int size)
{
    if (Running())
        return false;
    if (size != 0 && size != 800 && size != 1024) {
        m_error = BadArgument;
        return false;
    }
    // Size 0 leaves the output sizes alone until the next SetPixelFormat copies the movie's into
    // them.
    m_fullScreenSize = size;
    if (size == 800) {
        m_outputWidth = 800;
        m_outputHeight = 600;
    } else if (size == 1024) {
        m_outputWidth = 1024;
        m_outputHeight = 768;
    }
    return true;
}

bool QmvPlayer::SetFrameLimit(int frames)
{
    // The count can only shrink: after a limit of 40, asking for 60 fails until Open reads the
    // header again. DecodeAdpcmSound counts a pass's last frames from this value, so the loop's
    // sound moves with it.
    if (Running() || frames < 1 || frames >= m_frameCount)
        return false;
    m_frameCount = frames;
    return true;
}

bool QmvPlayer::SelectAudioTrack(int track)
{
    if (m_trackCount == 0)
        return true;
    if (track < 0 || track >= m_trackCount)
        return false;
    // With 3 tracks, track 0 becomes stream 2 and track 2 becomes stream 0.
    m_selectedStream = static_cast<std::uint8_t>(m_trackCount - track - 1);
    return true;
}

bool QmvPlayer::SetLoop(bool loop)
{
    if (Running())
        return false;
    // State 1 asks for looping; the sound decoders raise it to 2 at frame 0 of the first pass,
    // which is how they recognise later passes.
    m_loopState = loop ? 1 : 0;
    return true;
}

bool QmvPlayer::SetUseSoundLibrary(bool use)
{
    if (Running())
        return false;
    m_useSoundLibrary = use;
    return true;
}

bool QmvPlayer::SetWindowOptions(bool keepDisplay, int x, int y)
{
    if (Running())
        return false;
    m_keepDisplay = keepDisplay;
    if (keepDisplay) {
        m_windowX = x;
        m_windowY = y;
    }
    return true;
}

bool QmvPlayer::SetFrameCallback(FrameCallback callback, void* context)
{
    if (Running())
        return false;
    // Callback and event exclude each other: setting a callback closes the event, so a handle from
    // GetFrameEvent is dead afterwards.
    if (m_frameEvent)
        CloseHandle(m_frameEvent);
    m_frameEvent = nullptr;
    m_frameCallback = callback;
    // One context serves the frame, data and alpha callbacks; the last setter called decides it
    // for all three.
    m_context = context;
    return true;
}

HANDLE QmvPlayer::GetFrameEvent()
{
    if (Running())
        return nullptr;
    // Each call replaces the event, so a handle returned earlier must no longer be waited on.
    if (m_frameEvent)
        CloseHandle(m_frameEvent);
    m_frameEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    m_frameCallback = nullptr;
    return m_frameEvent;
}

bool QmvPlayer::SetDataCallback(DataCallback callback, void* context)
{
    if (Running())
        return false;
    m_dataCallback = callback;
    m_context = context;
    return true;
}

void QmvPlayer::SetAlphaCallback(AlphaCallback callback, void* context)
{
    m_alphaCallback = callback;
    m_context = context;
    // Only 16-bit formats blend through tables. Before any pixel format is set the green width is
    // 0, and AlphaRoad builds the tables at the first blended frame instead.
    if (!callback || (m_bits[1] != 5 && m_bits[1] != 6))
        return;
    m_alphaTables = std::make_unique<QmvAlphaTables>();
    BuildAlphaTables(*m_alphaTables, m_bits[1] == 6);
}

void QmvPlayer::SetRunning(bool running)
{
    {
        // The event changes under the lock, so a thread that tests it under m_lock and then waits
        // on m_changed cannot miss the wake-up in between.
        std::lock_guard hold(m_lock);
        if (running)
            SetEvent(m_runEvent);
        else
            ResetEvent(m_runEvent);
    }
    m_changed.notify_all();
}

bool QmvPlayer::Running() const { return m_runEvent && WaitForSingleObject(m_runEvent, 0) == WAIT_OBJECT_0; }

bool QmvPlayer::IsRunning() const { return Running(); }

std::uint64_t QmvPlayer::GetReadOffset() const { return m_source.Position(); }
