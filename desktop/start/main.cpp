/*
 * Hands the arguments to main_entry, with run_window as the window application.
 */
#include "start/entry.hpp"

int main(int argc, char** argv) { return quorvel::entry::main_entry(argc, argv, &quorvel::entry::run_window); }
