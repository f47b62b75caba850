#pragma once

// ALSA's library prints its own lines on the error stream when it finds no sound card (eight
// of them for one failed open), beside the one line the program reports itself. When SDL has
// brought ALSA's library in (Debian's SDL links it), its lines are dropped; no dependency on it
// is added when it is not there.
void SilenceAlsaLibraryErrors();
