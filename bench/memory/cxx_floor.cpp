// The memory floor of a C++ program: the standard library mapped and started (a stream write,
// a string, an exception thrown and caught), nothing else.
#include <iostream>
#include <stdexcept>
#include <string>

int main(int argc, char** argv) {
    std::string name = argc > 0 ? argv[0] : "cxx_floor";
    try {
        throw std::runtime_error(name);
    } catch (const std::exception& e) {
        std::cout << "cxx_floor: " << e.what() << " started\n";
    }
    return 0;
}
