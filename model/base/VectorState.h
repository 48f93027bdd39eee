#pragma once
// Creating the GUI application object leaves the upper halves of the AVX
// registers dirty on the main thread (a library's code, not ours), and every
// SSE instruction of the model then runs many times slower until they are
// cleared. Called once after the application object is made.
void ClearUpperVectorState();
