// Lexipic: the game's executable. Every component registers itself; the engine does the rest.
#include "engine/app/Main.h"

int main(int argc, char** argv) { return eng::app::main(argc, argv); }
