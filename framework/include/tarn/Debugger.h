#pragma once
#include "tarn/BaseObject.h"

// The log sink. Callers put the line end in the format; sinks add nothing.
class Debugger : public virtual BaseObject {
public:
    virtual void Print(const char* format, ...) = 0;
    virtual void PrintError(const char* format, ...) = 0;
};
