/*
 * The program's entry point: returns RunClientProgram's result as the exit code.
 */
#include "ProgramStart.h"

int main(int argc, char** argv)
{
    return lulib::RunClientProgram(argc, argv);
}
