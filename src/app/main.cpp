#include "app/startup.h"

// The command line is not read.
int main() { return vekfont_main(); }
