/*
 * Writes and reads two parts of a saved game: one page of the notebook's tool strip, and the
 * fixed-size block of its page puzzles. A tool page is stored as its number, a count and then its
 * occupied slots, while the puzzle block has no header and its values are known by position alone.
 * The writer and the reader of a part must therefore change together, field for field. Each method
 * returns false as soon as a read or write fails.
 */
#include "game/screens/notebook/Carnet.h"

#include "base/ByteReader.h"
#include "base/ByteWriter.h"
#include "core/save/SaveStream.h"
#include "game/screens/notebook/CarnetPuzzleState.h"

#include <vector>

namespace {

// The tool strip shows row 0, columns 0 to 2.
constexpr int StripRow = 0;
constexpr int StripColumns = 3;
// 11 gear centres of 8 bytes (88), 7 place and press values of 4 (28), 25 sign pieces of 3 (75)
// and 4 wheels of 3 copies (12) make 203. A change to any of those counts must change this too.
constexpr std::size_t PuzzleBlockSize = 203;
constexpr std::int32_t WheelPositions = 36;
// Each wheel's low byte is written this many times.
constexpr int WheelCopies = 3;

} // namespace

bool CCarnet::WritePage(int page, std::FILE* file)
{
    // The page is used as an index unchecked, so the caller must pass 0 to ToolPageCount - 1.
    CInventory::ToolPage& tools = CInventory::GetPageEntries()[page];
    // Counted ahead because the count goes before the entries. With columns 0 and 2 filled, the
    // file gets the count 2, then row 0, column 0 and its entry, then row 0, column 2 and its
    // entry.
    std::int32_t count = 0;
    for (int column = 0; column < StripColumns; ++column)
        count += tools[{StripRow, column}].IsEmpty() ? 0 : 1;
    if (!SaveStream::WriteI32(file, page) || !SaveStream::WriteI32(file, count))
        return false;
    for (int column = 0; column < StripColumns; ++column) {
        const CSlotEntry& entry = tools[{StripRow, column}];
        if (entry.IsEmpty())
            continue;
        if (!SaveStream::WriteI32(file, StripRow) || !SaveStream::WriteI32(file, column) || !entry.Write(file))
            return false;
    }
    return true;
}

bool CCarnet::ReadPage(std::FILE* file, CInventory::ToolPage* pages)
{
    std::int32_t page = 0;
    std::int32_t count = 0;
    if (!SaveStream::ReadI32In(file, page, 0, CInventory::ToolPageCount - 1) ||
        !SaveStream::ReadI32In(file, count, 0, StripColumns))
        return false;
    CInventory::ToolPage& tools = pages[page];
    // Emptied only once the header has been accepted. A failure further on leaves the page with
    // just the entries read so far.
    tools.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t row = 0;
        std::int32_t column = 0;
        CSlotEntry entry;
        if (!SaveStream::ReadI32In(file, row, StripRow, StripRow) ||
            !SaveStream::ReadI32In(file, column, 0, StripColumns - 1) || !entry.Read(file))
            return false;
        tools[{row, column}] = std::move(entry);
    }
    return true;
}

bool CCarnet::WritePuzzleState(std::FILE* file)
{
    const CCarnetPuzzleState& state = CCarnetPuzzleState::Get();
    std::vector<std::uint8_t> bytes;
    bytes.reserve(PuzzleBlockSize);
    ByteWriter out(bytes);
    for (const CCarnetPuzzleState::GearCentre& gear : state.gears) {
        out.I32(gear.x);
        out.I32(gear.y);
    }
    // nPlaceT2 goes out twice because the reader takes two values for it; dropping one would shift
    // everything after it by four bytes.
    for (std::int32_t value : {state.nPlaceBA, state.nPlaceBS, state.nPlaceT0, state.nPlaceT1, state.nPlaceT2,
                               state.nPlaceT2, state.nPressState})
        out.I32(value);
    for (const CCarnetPuzzleState::SignPiece& piece : state.signPieces) {
        out.U8(piece.selected);
        out.U8(piece.decoded);
        out.U8(piece.written);
    }
    for (std::int32_t wheel : state.wheels)
        for (int copy = 0; copy < WheelCopies; ++copy)
            out.U8(static_cast<std::uint8_t>(wheel & 0xFF));
    return SaveStream::WriteBytes(file, bytes.data(), bytes.size());
}

bool CCarnet::ReadPuzzleState(std::FILE* file, CCarnetPuzzleState& state)
{
    std::uint8_t bytes[PuzzleBlockSize];
    // The whole block is read before the state is touched, so a failed read leaves the state as it
    // was.
    if (!SaveStream::ReadBytes(file, bytes, sizeof bytes))
        return false;
    ByteReader in(bytes, sizeof bytes);
    for (CCarnetPuzzleState::GearCentre& gear : state.gears) {
        gear.x = in.I32();
        gear.y = in.I32();
    }
    state.nPlaceBA = in.I32();
    state.nPlaceBS = in.I32();
    state.nPlaceT0 = in.I32();
    state.nPlaceT1 = in.I32();
    state.nPlaceT2 = in.I32();
    // The same variable a second time: the second value is the one kept.
    state.nPlaceT2 = in.I32();
    state.nPressState = in.I32();
    for (CCarnetPuzzleState::SignPiece& piece : state.signPieces) {
        piece.selected = in.U8();
        piece.decoded = in.U8();
        piece.written = in.U8();
    }
    // A wheel has 36 positions: a byte outside them can only be a damaged file, and the wheel
    // goes home.
    for (std::int32_t& wheel : state.wheels)
        for (int copy = 0; copy < WheelCopies; ++copy) {
            // Each copy overwrites the one before, so the third decides: 5, 5, 7 gives 7, and 5,
            // 5, 40 gives 0.
            const std::uint8_t position = in.U8();
            wheel = position < WheelPositions ? position : 0;
        }
    return true;
}
