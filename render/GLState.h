#pragma once

// Sets the perspective projection and viewport for the application's view
// size and records its aspect ratio; leaves the model-view matrix current.
void ApplyPerspective();
