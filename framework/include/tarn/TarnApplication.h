#pragma once
#include "tarn/String.h"

// Constructing one makes it the framework's application (the latest one
// constructed wins; destroying it clears the slot if it still holds it).
class TarnApplication {
public:
    TarnApplication();
    virtual ~TarnApplication();
    virtual bool Initialise() = 0;
    // The framework's message loop: returns when the window has closed. Once
    // per frame it sets frameTime and calls Update.
    virtual bool Run();
    virtual void Update() = 0;
    virtual void Shutdown() = 0;
    virtual String GetName() = 0;
    virtual String GetCompanyName() = 0;
    virtual String GetAuthors() = 0;
    virtual String GetContact() = 0;

    float frameTime;
};
