// Temporary link stubs while the application is being written; each is deleted as its real code lands.
#include "app/KivaApp.h"
#include "app/Entry.h"
KivaApp::KivaApp() : waveOut(nullptr), audioClosing(false), returnedBuffers(0) {}
KivaApp::~KivaApp() {}
bool KivaApp::Initialise() { return false; }
void KivaApp::Update() {}
void KivaApp::Shutdown() {}
String KivaApp::GetName() { return "KivaApp"; }
String KivaApp::GetCompanyName() { return ""; }
String KivaApp::GetAuthors() { return ""; }
String KivaApp::GetContact() { return ""; }
void KivaApp::OnKey(int, int) {}
void KivaApp::OnPointer(int, int, int) {}
static KivaApp theApp;
KivaApp& GetApp() { return theApp; }
int ProgramEntry(const char*) { return 0; }
