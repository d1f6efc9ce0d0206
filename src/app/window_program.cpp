// Starting the window program in place of the headless one, with the same arguments.
#include "app/window_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

namespace app {

int runWindowProgram(char** argv, int failureCode) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        std::cerr << "weighin: cannot find the window program: " << ec.message() << "\n";
        return failureCode;
    }
    const std::string program = (self.parent_path() / "weighin-window").string();
    ::execv(program.c_str(), argv);
    std::cerr << "weighin: cannot start the window program " << program << ": " << std::strerror(errno) << "\n";
    return failureCode;
}

}  // namespace app
