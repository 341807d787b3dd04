/*
 * Builds the console application and returns its result as exit code.
 */
#include "app/MorvenConsoleApp.h"

int main(int argc, char** argv) { return CMorvenConsoleApp().Run(argc, argv); }
