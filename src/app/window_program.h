// The commands that need a window (play, shot) run in the window program next to `weighin`, so
// that the headless program never maps SDL, its media libraries or OpenGL.
#pragma once

namespace app {

/// Replaces this process with the window program (`weighin-window` in the folder of the running
/// program) given the same arguments. Returns only when it cannot be started: it prints why and
/// gives the exit code `failureCode`.
int runWindowProgram(char** argv, int failureCode);

}  // namespace app
