#pragma once

// The multimedia file functions (mmio): files read through installable I/O procedures, and
// the RIFF chunk walk over them. A compound name "name.CODE+ext" hands every message of the
// file to the procedure installed under CODE; any other name opens a host file (the engine
// path mapped as every path is). Reading only, and unbuffered: every read and seek reaches
// the procedure.

#include "platform/win32/Types.h"

using FOURCC = DWORD;
using MMRESULT = UINT;
using HPSTR = char*;
struct MmioFile;
using HMMIO = MmioFile*;

// (the file's MMIOINFO as LPSTR, message, lParam1, lParam2).
using MMIOPROC = LRESULT(LPSTR mmioInfo, UINT message, LPARAM lParam1, LPARAM lParam2);
using LPMMIOPROC = MMIOPROC*;

constexpr FOURCC mmioFOURCC(char a, char b, char c, char d)
{
    return FOURCC(BYTE(a)) | FOURCC(BYTE(b)) << 8 | FOURCC(BYTE(c)) << 16 | FOURCC(BYTE(d)) << 24;
}
constexpr FOURCC FOURCC_RIFF = mmioFOURCC('R', 'I', 'F', 'F');
constexpr FOURCC FOURCC_LIST = mmioFOURCC('L', 'I', 'S', 'T');

// Open flags.
constexpr DWORD MMIO_READ = 0x0;
// mmioInstallIOProcA flags.
constexpr DWORD MMIO_INSTALLPROC = 0x00010000;
constexpr DWORD MMIO_REMOVEPROC = 0x00020000;
constexpr DWORD MMIO_FINDPROC = 0x00040000;
// mmioDescend flags.
constexpr UINT MMIO_FINDCHUNK = 0x0010;
constexpr UINT MMIO_FINDRIFF = 0x0020;
constexpr UINT MMIO_FINDLIST = 0x0040;

// Messages to an I/O procedure: read (buffer, count) → bytes or -1; write → -1 here; seek
// (offset, SEEK_SET / SEEK_CUR / SEEK_END) → position or -1; open (name) → 0 or an error;
// close → 0 on success.
constexpr UINT MMIOM_READ = 0;
constexpr UINT MMIOM_WRITE = 1;
constexpr UINT MMIOM_SEEK = 2;
constexpr UINT MMIOM_OPEN = 3;
constexpr UINT MMIOM_CLOSE = 4;
constexpr UINT MMIOM_WRITEFLUSH = 5;

// The results every multimedia layer shares.
constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT MMIOERR_FILENOTFOUND = 257;
constexpr MMRESULT MMIOERR_CANNOTOPEN = 259;
constexpr MMRESULT MMIOERR_CANNOTCLOSE = 260;
constexpr MMRESULT MMIOERR_CANNOTREAD = 261;
constexpr MMRESULT MMIOERR_CANNOTSEEK = 263;
constexpr MMRESULT MMIOERR_CHUNKNOTFOUND = 265;

// The fields of a file's state that callers and procedures use. adwInfo is widened to
// pointer size: procedures keep objects there.
struct MMIOINFO {
    DWORD dwFlags = 0;
    FOURCC fccIOProc = 0;
    LPMMIOPROC pIOProc = nullptr;
    UINT wErrorRet = 0;
    // The position after each operation, -1 when the procedure cannot tell it.
    LONG lDiskOffset = 0;
    DWORD_PTR adwInfo[3] = {};
    HMMIO hmmio = nullptr;
};
using LPMMIOINFO = MMIOINFO*;

// A RIFF chunk: its id and size, the form or list type, and where its data starts (for RIFF
// and LIST chunks, at the type).
struct MMCKINFO {
    FOURCC ckid = 0;
    DWORD cksize = 0;
    FOURCC fccType = 0;
    DWORD dwDataOffset = 0;
    DWORD dwFlags = 0;
};
using LPMMCKINFO = MMCKINFO*;

// Install (a procedure under a code, replacing one there), remove (by code; procedure may be
// null) or find. Returns the procedure installed, removed or found; null on failure. The
// table is process-wide and usable during static initialisation.
LPMMIOPROC mmioInstallIOProcA(FOURCC code, LPMMIOPROC procedure, DWORD flags);
// Opens name for reading; null on failure, with the reason in info->wErrorRet when info is
// given (MMIOERR_CANNOTOPEN when the procedure refuses, or for an unknown code).
HMMIO mmioOpenA(LPSTR name, LPMMIOINFO info, DWORD flags);
// Returns the bytes read, 0 at the end, -1 on error.
LONG mmioRead(HMMIO file, HPSTR buffer, LONG count);
// Returns the new position, or -1.
LONG mmioSeek(HMMIO file, LONG offset, int origin);
// Finds the next chunk (MMIO_FINDCHUNK by ckid, MMIO_FINDRIFF by form type, MMIO_FINDLIST by
// list type, 0 takes the next) from the position, within parent when given, and leaves the
// file at its data (after the type for RIFF and LIST).
MMRESULT mmioDescend(HMMIO file, LPMMCKINFO chunk, const MMCKINFO* parent, UINT flags);
// Moves past the end of the chunk, its pad byte included.
MMRESULT mmioAscend(HMMIO file, LPMMCKINFO chunk, UINT flags);
MMRESULT mmioClose(HMMIO file, UINT flags);
