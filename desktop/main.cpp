/*
 * Passes the command line and shell::run to main_entry, returning its result.
 */
#include "entry.hpp"
#include "shell/app.hpp"

int main(int argc, char** argv) { return quorvel::entry::main_entry(argc, argv, &quorvel::shell::run); }
