// The screen model behind the terminal console, as the terminal handover needs it.
#pragma once

// After a started program wrote to the terminal: the model's cursor follows the terminal's where
// the terminal tells it, and the cells the program drew are left as they are.
void ResumeTerminalScreen();

// After the terminal was given up and taken again (a stop and continue): the whole screen drawn
// anew from the model, cursor and colour where they were.
void RepaintTerminalScreen();
