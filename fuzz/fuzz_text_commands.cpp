// Sends each line of the input to the core as a text command, its first word the command and
// the rest its arguments, as scripts send them, over a dialogue manager that keeps the
// subjects, speakers and retorts the commands make.
#include "FuzzCore.h"

#include "core/dialogue/DialogManager.h"

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzCoreSetup setup;
    setup.core->SetDialogManager(new CDialogManager);
    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!input.empty()) {
        const std::size_t end = std::min(input.find('\n'), input.size());
        const std::string_view line = input.substr(0, end);
        input.remove_prefix(std::min(end + 1, input.size()));
        const std::size_t space = std::min(line.find(' '), line.size());
        const std::string command(line.substr(0, space));
        const std::string arguments(line.substr(std::min(space + 1, line.size())));
        setup.core->OnCommand(command.c_str(), arguments.c_str());
    }
    return 0;
}
