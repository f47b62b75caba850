#include <string>
#include "app/Entry.h"

int main(int argc, char** argv) {
    // The argument text as Windows hands it over: the arguments joined by blanks.
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) text += ' ';
        text += argv[i];
    }
    return ProgramEntry(argc > 1 ? text.c_str() : nullptr);
}
