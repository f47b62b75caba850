#pragma once

// The program's entry and start-up frame. argumentText is the command line
// after the program name (nullptr when there is none). Returns the exit code.
int ProgramEntry(const char* argumentText);
