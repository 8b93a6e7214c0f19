#include "host/host.h"

#include <clocale>
#include <iostream>

int main(int argc, char** argv)
{
    // As an editor does. The library must give the same results in every locale.
    std::setlocale(LC_ALL, "");
    return host::run({argv + 1, argv + argc}, std::cout, std::cerr);
}
