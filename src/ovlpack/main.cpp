// ovlpack: turns a 320 x 200 picture into an overlay file for the emulator's cards.
#include <iostream>
#include <string>
#include <vector>

#include "program.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return ovlpack::runConverter(arguments, std::cout, std::cerr);
}
