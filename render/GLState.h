#pragma once

// The GL state that holds for the whole run: depth test, culling, the two
// lights' colours, colour material, the blend function, polygon smoothing.
void ApplyFixedState();

// Places the two lights in the world; call with the camera's view current.
void PlaceLights();

// Sets the perspective projection and viewport for the application's view
// size and records its aspect ratio; leaves the model-view matrix current.
void ApplyPerspective();
