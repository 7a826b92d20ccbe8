// recpack: turns a sequence text (recpack/SequenceText.h) into the recorder's ".rec" file,
// with its named marks in the ".marks" file beside it, and a ".rec" back into text.
//   recpack <sequence.txt> <sequence.rec>
//   recpack --text <sequence.rec> <sequence.txt> <screen width> <screen height> [<design width> <design height>]
// Reading back takes the marks beside the ".rec" when there are any.
#include "recpack/SequenceText.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace {

// An empty optional means the file could not be opened, which differs from an empty file; ToText
// relies on this to tell missing marks from empty ones.
std::optional<std::string> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing first flushes the buffered bytes, so a write that fails only then still shows in the
    // test below.
    out.close();
    if (out)
        return true;
    std::fprintf(stderr, "recpack: cannot write %s\n", path.c_str());
    return false;
}

int Fail(const std::string& path, const std::string& error)
{
    std::fprintf(stderr, "recpack: %s: %s\n", path.c_str(), error.c_str());
    return 1;
}

// The text is parsed in full before anything is written, so a faulty sequence leaves existing
// output files as they were. If the recording cannot be written, the marks are not attempted.
int ToRecording(const std::string& textPath, const std::string& recPath)
{
    const std::optional<std::string> text = ReadFile(textPath);
    if (!text)
        return Fail(textPath, "cannot read");
    RecPack::Recording recording;
    std::string error;
    if (!RecPack::ParseSequence(*text, recording, error))
        return Fail(textPath, error);
    const std::vector<std::uint8_t> bytes = RecPack::WriteRecording(recording.events);
    const bool written = WriteFile(recPath, std::string(bytes.begin(), bytes.end())) &&
                         WriteFile(RecPack::MarksPath(recPath), RecPack::WriteMarks(recording.marks));
    return written ? 0 : 1;
}

// size points at the command line's numbers and sizeCount is 2 or 4, as main ensures. The fields
// are filled in argument order; with two numbers the design size keeps the value Recording gave
// it.
int ToText(const std::string& recPath, const std::string& textPath, char** size, int sizeCount)
{
    RecPack::Recording recording;
    std::uint32_t* fields[] = {&recording.screenWidth, &recording.screenHeight, &recording.designWidth,
                               &recording.designHeight};
    // Zero is refused along with anything ReadNumber rejects.
    for (int i = 0; i < sizeCount; ++i)
        if (!RecPack::ReadNumber(size[i], *fields[i]) || *fields[i] == 0)
            return Fail(size[i], "not a size");
    const std::optional<std::string> bytes = ReadFile(recPath);
    if (!bytes)
        return Fail(recPath, "cannot read");
    std::string error;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->data());
    if (!RecPack::ReadRecording({data, bytes->size()}, recording.events, error))
        return Fail(recPath, error);
    const std::string marksPath = RecPack::MarksPath(recPath);
    // Missing marks are no error and the text is written without them, but marks that fail to
    // parse stop the conversion.
    if (const std::optional<std::string> marks = ReadFile(marksPath))
        if (!RecPack::ReadMarks(*marks, recording.marks, error))
            return Fail(marksPath, error);
    return WriteFile(textPath, RecPack::WriteSequence(recording)) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "--text" && argc == 3)
        return ToRecording(argv[1], argv[2]);
    // 6 arguments leave two numbers after the paths and 8 leave four; a design width without its
    // height makes 7 and ends in the usage text.
    if (mode == "--text" && (argc == 6 || argc == 8))
        return ToText(argv[2], argv[3], argv + 4, argc - 4);
    std::fprintf(stderr, "usage: recpack <sequence.txt> <sequence.rec>\n"
                         "       recpack --text <sequence.rec> <sequence.txt> <screen width> <screen height> "
                         "[<design width> <design height>]\n");
    // Wrong usage returns 2, while a failed conversion returns 1.
    return 2;
}
