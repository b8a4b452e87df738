// Entry point of the tabulor executable; the window and the command line live in wizard/.
#include <cstdio>
#include "tabulor_version.h"

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    std::printf("Tabulor %s\n", TABULOR_VERSION);
    return 0;
}
