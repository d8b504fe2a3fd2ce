#include "state/entry.h"

int main(int argc, char **argv)
{
    return kdsMain(argc, argv);
}
